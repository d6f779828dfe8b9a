// Dialog-language reader: a small tokenizer and recursive-descent parser,
// the standard prototypes every dialog file may use, include handling and
// prototype expansion. Input is untrusted: nesting, include depth and
// prototype chains are bounded so that no file can exhaust the stack.
#include "host/dcl/dcl_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace host::dcl {
namespace {

// Source text becomes tokens, then named definitions, and finally tile trees built on request.
// Each included file gets its own parser, but all parsers of one load write to the same
// definitions map and share the set of open files and the count of files read. Loading then runs
// two passes over the finished map: validation checks that every tile type leads to a base type,
// and counting rejects definitions that would expand too far. Expansion comes later, when a dialog
// is instantiated, and relies on both passes having succeeded.
constexpr int kMaxNesting = 64;  // tiles inside tiles
constexpr int kMaxIncludeDepth = 16;
// Limits the steps from a name to its base type. Added to kMaxNesting it also caps the recursion
// of count() and expand() at depth 128, since both descend through prototypes as well as children.
constexpr int kMaxPrototypeChain = 64;
// Applies to each file separately and is checked before any of it is read.
constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;
// A definition may name a prototype twice, and that one the next twice: the
// expanded tree grows exponentially with the file. Real dialogs hold a few
// hundred tiles and read a handful of files.
constexpr long kMaxTiles = 4096;
// Counts include directives over a whole load, so a file included twice counts twice. The
// top-level file is not counted.
constexpr int kMaxFilesRead = 256;

// Prototype chains end at these names. They are tested before any definition is looked up, so a
// file that defines its own "button" does not change what ": button" means.
constexpr std::array kBaseTypes = {
    "dialog",
    "row",
    "column",
    "boxed_row",
    "boxed_column",
    "radio_row",
    "radio_column",
    "boxed_radio_row",
    "boxed_radio_column",
    "concatenation",
    "paragraph",
    "button",
    "edit_box",
    "image",
    "image_button",
    "list_box",
    "popup_list",
    "radio_button",
    "slider",
    "text",
    "text_part",
    "toggle",
    "spacer",
};

// The standard prototypes, written in the dialog language itself so that
// they expand exactly like a user's own prototypes.
constexpr std::string_view kStandardPrototypes = R"DCL(
spacer_0 : spacer { width = 0; height = 0; }
spacer_1 : spacer { width = 1; height = 1; }
default_button : button { is_default = true; }
retirement_button : button { fixed_width = true; width = 8; }
ok_button : retirement_button { label = "OK"; key = "accept"; is_default = true; }
cancel_button : retirement_button { label = "Cancel"; key = "cancel"; is_cancel = true; }
help_button : retirement_button { label = "Help..."; key = "help"; is_help = true; }
info_button : retirement_button { label = "Info..."; key = "info"; }
errtile : text { key = "error"; label = ""; width = 35; }
ok_only : column { : ok_button { alignment = centered; } }
ok_cancel : row { fixed_width = true; alignment = centered; ok_button; : spacer { width = 2; } cancel_button; }
ok_cancel_help : row { fixed_width = true; alignment = centered; ok_button; cancel_button; help_button; }
ok_cancel_help_info : row { fixed_width = true; alignment = centered; ok_button; cancel_button; help_button; info_button; }
ok_cancel_help_errtile : column { ok_cancel_help; errtile; }
)DCL";

enum class TokenKind { Ident, Number, String, Colon, LBrace, RBrace, Semicolon, Equals, At, End };

// For a string, text holds the contents without quotes and with escapes resolved; punctuation and
// End leave it empty.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    int line = 1;
};

// Keeps only a view of the text, so the caller's buffer must outlive the lexer.
class Lexer {
public:
    Lexer(std::string_view text, std::string file) : text_(text), file_(std::move(file)) {}

    // Returns false only on an error. The end of the text is a success that yields an End token,
    // and further calls yield End again.
    bool next(Token& out, ParseError& error) {
        if (!skip_blanks(error)) return false;
        out = Token{};
        out.line = line_;
        if (pos_ >= text_.size()) return true;
        const char c = text_[pos_];
        // The cast matters: passing a negative char to the <cctype> functions is undefined, and
        // bytes above 127 may be negative.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
                ++pos_;
            }
            out.kind = TokenKind::Ident;
            out.text = std::string(text_.substr(start, pos_ - start));
            return true;
        }
        // A sign is accepted only as the first character, so "-1.5" is one token while "1-2"
        // becomes "1" and "-2". The spelling is kept as text and not converted.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            const std::size_t start = pos_++;
            while (pos_ < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
                ++pos_;
            }
            out.kind = TokenKind::Number;
            out.text = std::string(text_.substr(start, pos_ - start));
            return true;
        }
        if (c == '"') return read_string(out, error);
        ++pos_;
        switch (c) {
            case ':': out.kind = TokenKind::Colon; return true;
            case '{': out.kind = TokenKind::LBrace; return true;
            case '}': out.kind = TokenKind::RBrace; return true;
            case ';': out.kind = TokenKind::Semicolon; return true;
            case '=': out.kind = TokenKind::Equals; return true;
            case '@': out.kind = TokenKind::At; return true;
            default: break;
        }
        error = {file_, line_, std::string("unexpected character '") + c + "'"};
        return false;
    }

private:
    bool skip_blanks(ParseError& error) {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (text_.substr(pos_, 2) == "/*") {
                // Remembered because line_ moves on inside the comment; an unclosed one is
                // reported where it opens.
                const int start_line = line_;
                pos_ += 2;
                while (pos_ < text_.size() && text_.substr(pos_, 2) != "*/") {
                    if (text_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                if (pos_ >= text_.size()) {
                    error = {file_, start_line, "comment not closed"};
                    return false;
                }
                pos_ += 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool read_string(Token& out, ParseError& error) {
        const int start_line = line_;
        ++pos_;
        std::string value;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\n') {
                error = {file_, start_line, "string not closed at the end of the line"};
                return false;
            }
            // The escaped character is consumed here, before the loop tests for a quote, so "a\"b"
            // reads as a"b. Apart from \n and \t, the character after the backslash stands for
            // itself.
            if (c == '\\' && pos_ < text_.size()) {
                const char e = text_[pos_++];
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            value += c;
        }
        if (pos_ >= text_.size()) {
            error = {file_, start_line, "string not closed"};
            return false;
        }
        ++pos_;
        out.kind = TokenKind::String;
        out.text = std::move(value);
        return true;
    }

    std::string_view text_;
    std::string file_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

std::string describe(const Token& t) {
    switch (t.kind) {
        case TokenKind::Ident: return "'" + t.text + "'";
        case TokenKind::Number: return "number " + t.text;
        case TokenKind::String: return "string \"" + t.text + "\"";
        case TokenKind::Colon: return "':'";
        case TokenKind::LBrace: return "'{'";
        case TokenKind::RBrace: return "'}'";
        case TokenKind::Semicolon: return "';'";
        case TokenKind::Equals: return "'='";
        case TokenKind::At: return "'@'";
        case TokenKind::End: return "end of file";
    }
    return "?";
}

using Definitions = std::map<std::string, TileDef, std::less<>>;

// Leaves text untouched on failure. Directories and other non-regular files are refused before
// opening.
bool read_file(const std::string& path, std::string& text) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    // On an error file_size returns the largest possible value, so a failed query is refused just
    // like a file that is too big.
    if (std::filesystem::file_size(path, ec) > kMaxFileSize || ec) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Works with one token of lookahead: tok_ is the token not yet consumed, and each parsing method
// leaves it on the first token after what it read.
class Parser {
public:
    Parser(std::string_view text, std::string file, Definitions& defs, int include_depth,
           std::set<std::string>& open_files, int& files_read)
        : lexer_(text, file),
          file_(std::move(file)),
          defs_(defs),
          include_depth_(include_depth),
          open_files_(open_files),
          files_read_(files_read) {}

    bool parse(ParseError& error) {
        if (!advance(error)) return false;
        while (tok_.kind != TokenKind::End) {
            // Includes are recognised only here, between definitions; an '@' inside a tile body is
            // an error.
            if (tok_.kind == TokenKind::At) {
                if (!parse_include(error)) return false;
                continue;
            }
            if (tok_.kind != TokenKind::Ident) return fail(error, "expected a tile name, found " + describe(tok_));
            const std::string name = tok_.text;
            const int line = tok_.line;
            if (!advance(error)) return false;
            if (!expect(TokenKind::Colon, "':' after the tile name", error)) return false;
            TileDef def;
            if (!parse_tile_body(def, 0, error)) return false;
            // Replaces the line of the type, set by parse_tile_body, with the line of the name.
            def.line = line;
            // A later definition replaces an earlier one of the same name, even across files,
            // because included files write to the same map at the point of their include.
            defs_[name] = std::move(def);
        }
        return true;
    }

private:
    bool advance(ParseError& error) { return lexer_.next(tok_, error); }

    bool fail(ParseError& error, std::string message) const {
        error = {file_, tok_.line, std::move(message)};
        return false;
    }

    // Consumes the token only when it matches; on a mismatch tok_ stays put, so the error names
    // the offending token and its line.
    bool expect(TokenKind kind, std::string_view what, ParseError& error) {
        if (tok_.kind != kind) return fail(error, "expected " + std::string(what) + ", found " + describe(tok_));
        return advance(error);
    }

    // At the type name after ':'; reads "type { body }".
    bool parse_tile_body(TileDef& def, int depth, ParseError& error) {
        // The definition itself is depth 0, so a tile at depth 64 is accepted and one at 65 fails.
        // Checking on entry bounds the recursion whatever the file contains.
        if (depth > kMaxNesting) return fail(error, "tiles nested too deeply");
        if (tok_.kind != TokenKind::Ident) return fail(error, "expected a tile type, found " + describe(tok_));
        def.type = tok_.text;
        def.file = file_;
        def.line = tok_.line;
        if (!advance(error)) return false;
        if (!expect(TokenKind::LBrace, "'{'", error)) return false;
        while (tok_.kind != TokenKind::RBrace) {
            if (tok_.kind == TokenKind::End) return fail(error, "missing '}' at the end of file");
            if (tok_.kind == TokenKind::Colon) {
                if (!advance(error)) return false;
                TileDef child;
                if (!parse_tile_body(child, depth + 1, error)) return false;
                def.children.push_back(std::move(child));
                continue;
            }
            if (tok_.kind != TokenKind::Ident) {
                return fail(error, "expected an attribute or a tile, found " + describe(tok_));
            }
            // Copied because the next advance overwrites tok_, and only the token after the name
            // tells a tile reference from an attribute.
            Token name = tok_;
            if (!advance(error)) return false;
            // A bare name such as "ok_button;" is a child tile with nothing of its own: the
            // prototype is used unchanged.
            if (tok_.kind == TokenKind::Semicolon) {
                TileDef ref;
                ref.type = name.text;
                ref.file = file_;
                ref.line = name.line;
                def.children.push_back(std::move(ref));
                if (!advance(error)) return false;
                continue;
            }
            if (!expect(TokenKind::Equals, "'=' or ';' after '" + name.text + "'", error)) return false;
            if (tok_.kind != TokenKind::String && tok_.kind != TokenKind::Number && tok_.kind != TokenKind::Ident) {
                return fail(error, "expected a value for '" + name.text + "', found " + describe(tok_));
            }
            std::string value = tok_.text;
            if (!advance(error)) return false;
            if (!expect(TokenKind::Semicolon, "';' after the value of '" + name.text + "'", error)) return false;
            // A repeated attribute keeps its first position and takes the last value: "width = 1;
            // width = 2;" leaves one width of "2".
            auto it = std::find_if(def.attributes.begin(), def.attributes.end(),
                                   [&](const auto& a) { return a.first == name.text; });
            if (it != def.attributes.end()) {
                it->second = std::move(value);
            } else {
                def.attributes.emplace_back(name.text, std::move(value));
            }
        }
        return advance(error);
    }

    bool parse_include(ParseError& error) {
        const int line = tok_.line;
        if (!advance(error)) return false;
        if (tok_.kind != TokenKind::Ident || tok_.text != "include") {
            return fail(error, "expected 'include' after '@'");
        }
        if (!advance(error)) return false;
        if (tok_.kind != TokenKind::String) return fail(error, "expected a file name after @include");
        std::filesystem::path target(tok_.text);
        // Relative names start from the directory of the including file, not the working
        // directory: "menus/a.dcl" including "base.dcl" opens "menus/base.dcl".
        if (target.is_relative()) target = std::filesystem::path(file_).parent_path() / target;
        // Moves past the file name first, so that this parser already stands on the token after
        // the include when the inner one returns.
        if (!advance(error)) return false;
        if (include_depth_ >= kMaxIncludeDepth) {
            error = {file_, line, "includes nested too deeply"};
            return false;
        }
        std::error_code ec;
        // Normalising the path lets different spellings of one file, such as "a.dcl" and
        // "./a.dcl", share a key. If that fails, the path is used as written.
        auto canonical = std::filesystem::weakly_canonical(target, ec);
        const std::string key = ec ? target.string() : canonical.string();
        // The set holds only files being parsed at this moment, the chain from the top-level file
        // down to here. A loop is therefore refused, while including the same file twice in a row
        // is allowed.
        if (open_files_.count(key) != 0) {
            error = {file_, line, "file includes itself: \"" + target.string() + "\""};
            return false;
        }
        if (++files_read_ > kMaxFilesRead) {
            error = {file_, line, "more than " + std::to_string(kMaxFilesRead) + " files included"};
            return false;
        }
        std::string text;
        if (!read_file(target.string(), text)) {
            error = {file_, line, "cannot read included file \"" + target.string() + "\""};
            return false;
        }
        open_files_.insert(key);
        // The inner lexer views the local text, which lives until the inner parser is done. Errors
        // from inside carry the included file's own name and line.
        Parser inner(text, target.string(), defs_, include_depth_ + 1, open_files_, files_read_);
        const bool ok = inner.parse(error);
        open_files_.erase(key);
        return ok;
    }

    Lexer lexer_;
    Token tok_;
    std::string file_;
    Definitions& defs_;
    int include_depth_;
    std::set<std::string>& open_files_;
    int& files_read_;
};

// Parsed once, on first use, and shared by all documents. It has its own include state, so it does
// not count towards a document's file limit.
const Definitions& standard_definitions() {
    static const Definitions defs = [] {
        Definitions d;
        std::set<std::string> open;
        int files_read = 0;
        ParseError error;
        Parser parser(kStandardPrototypes, "<standard>", d, 0, open, files_read);
        parser.parse(error);
        return d;
    }();
    return defs;
}

// The document's definitions win over the standard ones. This also reaches into standard
// prototypes: a file that defines its own ok_button changes what ok_only contains. The pointer
// refers to an entry of the map and stays valid while that entry exists.
const TileDef* find_def(const Definitions& defs, std::string_view name) {
    if (auto it = defs.find(name); it != defs.end()) return &it->second;
    const auto& standard = standard_definitions();
    if (auto it = standard.find(name); it != standard.end()) return &it->second;
    return nullptr;
}

// Follows prototype names down to a base type; nullopt for an unknown name
// or a chain that loops.
std::optional<std::string> base_type_of(const Definitions& defs, std::string_view type) {
    std::string current(type);
    // The fixed number of steps ends a loop without recording visited names. For "ok_button" the
    // steps are retirement_button, then button, which is returned.
    for (int i = 0; i < kMaxPrototypeChain; ++i) {
        if (is_base_type(current)) return current;
        const TileDef* def = find_def(defs, current);
        if (def == nullptr) return std::nullopt;
        current = def->type;
    }
    return std::nullopt;
}

// Checks the types of a definition and of the children written in it. It does not enter the
// prototypes it names, since load_text validates each of the document's definitions in turn. A
// tile that contains itself as a child passes here and is caught by the count.
bool validate(const Definitions& defs, const TileDef& def, ParseError& error) {
    if (!base_type_of(defs, def.type)) {
        const bool known = is_base_type(def.type) || find_def(defs, def.type) != nullptr;
        error = {
            def.file, def.line,
            known ? "tile \"" + def.type + "\" is defined in terms of itself" : "unknown tile \"" + def.type + "\""};
        return false;
    }
    for (const TileDef& child : def.children) {
        if (!validate(defs, child, error)) return false;
    }
    return true;
}

// The number of tiles a definition expands to, as expand() builds them,
// counted without building them. Counts of named prototypes are kept, so the
// work is linear in the file; any count past the limit stays at limit + 1,
// and so does a prototype that contains itself.
struct TileCounter {
    const Definitions& defs;
    // Keyed by the address of the definition, so the definitions must not change while a counter
    // is in use.
    std::map<const TileDef*, long> known;

    // A prototype's root and the tile using it are one tile, so its count is the starting value
    // and only children add to it. If "a" is a row with two buttons it counts 1 + 1 + 1 = 3, and
    // "b : a" with one more button counts 3 + 1 = 4.
    long count(const TileDef& def, int depth) {
        if (depth > kMaxNesting + kMaxPrototypeChain) return kMaxTiles + 1;
        long n = 1;
        if (!is_base_type(def.type)) {
            const TileDef* proto = find_def(defs, def.type);
            if (proto == nullptr) return kMaxTiles + 1;
            if (auto it = known.find(proto); it != known.end()) {
                n = it->second;
            } else {
                // If counting the prototype leads back to it, the lookup above finds this value
                // and stops the recursion with a count over the limit.
                known[proto] = kMaxTiles + 1;  // while it is being counted
                n = known[proto] = count(*proto, depth + 1);
            }
        }
        for (const TileDef& child : def.children) {
            if (n > kMaxTiles) break;
            // Neither operand exceeds the limit + 1, so the sum cannot overflow before it is
            // clamped.
            n = std::min(n + count(child, depth + 1), kMaxTiles + 1);
        }
        return n;
    }
};

// Builds the tile into out, which the caller passes in empty. On false, out may be partly filled
// and must be dropped.
bool expand(const Definitions& defs, const TileDef& def, Tile& out, int depth) {
    if (depth > kMaxNesting + kMaxPrototypeChain) return false;
    if (is_base_type(def.type)) {
        out.type = def.type;
    } else {
        const TileDef* proto = find_def(defs, def.type);
        // The prototype goes into the same tile first, so that what follows adds to it or
        // overrides it.
        if (proto == nullptr || !expand(defs, *proto, out, depth + 1)) return false;
    }
    // The values nearest the use win. An ok_button gets width 8 from retirement_button, then adds
    // its own label and key; a tile based on it could replace any of these.
    for (const auto& [name, value] : def.attributes) out.attributes[name] = value;
    // Own children are appended after those inherited from the prototype, which cannot be removed
    // or reordered.
    for (const TileDef& child : def.children) {
        Tile t;
        if (!expand(defs, child, t, depth + 1)) return false;
        out.children.push_back(std::move(t));
    }
    return true;
}

}  // namespace

// Returns an empty string for a missing attribute as well as for an empty one; has_attribute tells
// the two apart.
std::string Tile::attribute(std::string_view name) const {
    auto it = attributes.find(std::string(name));
    return it == attributes.end() ? std::string() : it->second;
}

bool Tile::has_attribute(std::string_view name) const { return attributes.count(std::string(name)) != 0; }

std::string ParseError::to_string() const { return file + ":" + std::to_string(line) + ": " + message; }

bool is_base_type(std::string_view type) {
    return std::find(kBaseTypes.begin(), kBaseTypes.end(), type) != kBaseTypes.end();
}

std::optional<DclDocument> DclDocument::load_text(std::string_view text, const std::string& file_name,
                                                  ParseError& error) {
    DclDocument doc;
    std::set<std::string> open;
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(file_name, ec);
    // Entering the top-level file here makes an include that leads back to it fail as a loop.
    // file_name also sets the directory for relative includes, even though the text comes from
    // memory.
    open.insert(ec ? file_name : canonical.string());
    int files_read = 0;
    Parser parser(text, file_name, doc.defs_, 0, open, files_read);
    if (!parser.parse(error)) return std::nullopt;
    // Runs only after all files are parsed, so a definition may use a name that appears later.
    for (const auto& [name, def] : doc.defs_) {
        if (!validate(doc.defs_, def, error)) return std::nullopt;
    }
    // One counter serves all definitions, so a prototype shared by many dialogs is counted once.
    TileCounter counter{doc.defs_, {}};
    for (const auto& [name, def] : doc.defs_) {
        // Applies to each definition, including ones no dialog uses, so one oversized prototype
        // rejects the whole document.
        if (counter.count(def, 0) > kMaxTiles) {
            error = {def.file, def.line,
                     "\"" + name + "\" expands to more than " + std::to_string(kMaxTiles) + " tiles"};
            return std::nullopt;
        }
    }
    return doc;
}

std::optional<DclDocument> DclDocument::load_file(const std::string& path, ParseError& error) {
    std::string text;
    if (!read_file(path, text)) {
        error = {path, 0, "cannot read the dialog file"};
        return std::nullopt;
    }
    return load_text(text, path, error);
}

// Looks only at names the document defines, not at the standard prototypes. The dialog may be
// reached through prototypes: "b : a" counts if "a" is a dialog.
bool DclDocument::has_dialog(std::string_view name) const {
    auto it = defs_.find(name);
    if (it == defs_.end()) return false;
    return base_type_of(defs_, it->second.type) == "dialog";
}

// Each call expands a new tree, so the caller may change the result without affecting the document
// or later calls.
std::optional<Tile> DclDocument::instantiate(std::string_view name) const {
    if (!has_dialog(name)) return std::nullopt;
    Tile tile;
    // The lookup cannot miss, because has_dialog has just found the same name.
    if (!expand(defs_, defs_.find(name)->second, tile, 0)) return std::nullopt;
    return tile;
}

}  // namespace host::dcl
