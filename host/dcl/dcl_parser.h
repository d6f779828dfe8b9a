// The dialog-language reader: turns a dialog file (and the files it
// includes) into tile definitions, and expands a named dialog into the tree
// of concrete tiles that the dialog runner shows.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::dcl {

// One tile as written: its type (a base tile type or a prototype's name),
// its attributes in file order and its children. A bare reference such as
// `ok_cancel;` is a tile whose type is the referenced name.
struct TileDef {
    std::string type;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<TileDef> children;
    std::string file;
    int line = 0;
};

// A tile after prototypes were expanded: attributes merged (the tile's own
// win over its prototype's), children of the prototype followed by its own.
struct Tile {
    std::string type;  // a base type: "dialog", "row", "button", ...
    std::map<std::string, std::string> attributes;
    std::vector<Tile> children;

    std::string attribute(std::string_view name) const;
    bool has_attribute(std::string_view name) const;
};

struct ParseError {
    std::string file;
    int line = 0;
    std::string message;

    // "file:line: message", the form in which load failures are reported.
    std::string to_string() const;
};

// The definitions of one dialog file, with those of the files it includes.
class DclDocument {
public:
    // Reads a file; on failure returns nullopt and fills the error.
    static std::optional<DclDocument> load_file(const std::string& path, ParseError& error);
    // Reads text as if it were the file `file_name`; includes are looked up
    // relative to that file's folder.
    static std::optional<DclDocument> load_text(std::string_view text, const std::string& file_name, ParseError& error);

    bool has_dialog(std::string_view name) const;
    // The expanded tile tree of a dialog defined in the file, or nullopt when
    // the name is not a dialog of this file.
    std::optional<Tile> instantiate(std::string_view name) const;

    const std::map<std::string, TileDef, std::less<>>& definitions() const { return defs_; }

private:
    std::map<std::string, TileDef, std::less<>> defs_;
};

// True for the tile types the runner knows without a definition.
bool is_base_type(std::string_view type);

}  // namespace host::dcl
