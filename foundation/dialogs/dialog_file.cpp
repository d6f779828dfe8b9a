// Dialog-file generation: the text table's sections and entries, and the
// copy of the template with its placeholders filled line by line.
#include "foundation/dialogs/dialog_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "ads_output.h"
#include "foundation/core/console_output.h"
#include "foundation/messages/module_files.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/text/path_text.h"
#include "foundation/text/words.h"
#include "host_files.h"

namespace kv {
namespace {

constexpr std::string_view kDialogFileName = "koravix.dcl";
constexpr std::string_view kSectionMarker = "KORA_DIALOG:";
constexpr std::size_t kTableLineLimit = 100;
constexpr int kMaxPlaceholdersPerLine = 5;
constexpr int kCopyStepCode = 2255;

struct DialogFileState {
    std::int32_t variant = 0;
    std::int32_t alert_once = 1;
};

DialogFileState& file_state() {
    static DialogFileState state;
    return state;
}

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A cursor over the table's text that reads the way formatted input does:
// numbers after any white space, words, and (bounded) rests of lines.
class TableReader {
public:
    explicit TableReader(std::string_view text, std::size_t pos = 0) : text_(text), pos_(pos) {}

    bool at_end() const { return pos_ >= text_.size(); }
    std::size_t position() const { return pos_; }

    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }

    std::string word() {
        skip_blanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // An optionally signed decimal number after white space; on failure only
    // the white space is consumed.
    bool number(long& out) {
        skip_blanks();
        std::size_t p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) negative = text_[p++] == '-';
        const std::size_t digits = p;
        long value = 0;
        while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) {
            if (value < 100000000) value = value * 10 + (text_[p] - '0');
            ++p;
        }
        if (p == digits) return false;
        pos_ = p;
        out = negative ? -value : value;
        return true;
    }

    // The rest of the current line without its line end; the cursor moves
    // past the line end. A limit above 0 cuts the piece there and leaves the
    // rest of the line for the next call.
    std::string rest_of_line(std::size_t limit) {
        const std::size_t eol = text_.find('\n', pos_);
        const std::size_t end = eol == std::string_view::npos ? text_.size() : eol;
        std::size_t stop = end;
        if (limit > 0 && end - pos_ > limit) stop = pos_ + limit;
        std::string line(text_.substr(pos_, stop - pos_));
        pos_ = stop == end ? std::min(end + 1, text_.size()) : stop;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The name a section line gives: the non-blank characters after the marker
// and one separator character.
bool section_name(std::string_view line, std::string& name) {
    const std::size_t at = line.find(kSectionMarker);
    if (at == std::string_view::npos) return false;
    name.clear();
    for (std::size_t i = at + kSectionMarker.size() + 1; i < line.size(); ++i) {
        if (!is_blank(line[i])) name += line[i];
    }
    return true;
}

void read_entries(TableReader& reader, std::int32_t variant, int count, DialogTexts& slots) {
    while (true) {
        reader.skip_blanks();
        if (reader.at_end()) return;
        long entry_variant = 0;
        long slot = 0;
        if (reader.number(entry_variant) && reader.number(slot)) {
            reader.skip_blanks();
            const std::string text = reader.rest_of_line(0).substr(0, kDialogTextLimit);
            if (entry_variant == variant && slot >= 1 && slot <= count) slots[static_cast<std::size_t>(slot)] = text;
            continue;
        }
        if (reader.rest_of_line(0).find(kSectionMarker) != std::string::npos) return;
    }
}

// Fills placeholders "<prefix><number>" with number 0..last by their slot
// texts, one per pass and at most five per line. Every pass looks from the
// start of the line, so text put in is searched again; the first placeholder
// without a number in range ends the passes and stays as it is.
void fill_placeholders(std::string& line, std::string_view prefix, int last, const DialogTexts& slots) {
    for (int pass = 0; pass < kMaxPlaceholdersPerLine; ++pass) {
        const std::size_t at = line.find(prefix);
        if (at == std::string::npos) return;
        TableReader reader(std::string_view(line).substr(at + prefix.size()));
        long number = 0;
        if (!reader.number(number) || number < 0 || number > last) return;
        replace_word(line, std::string(prefix) + std::to_string(number), slots[static_cast<std::size_t>(number)]);
    }
}

// The dialog a line opens: the characters before the first blank, "{" or
// ":" of a line that holds ":dialog".
bool dialog_name_of(const std::string& line, std::string& name) {
    if (line.find(":dialog") == std::string::npos) return false;
    std::size_t end = 0;
    while (end < line.size() && !is_blank(line[end]) && line[end] != '{' && line[end] != ':') ++end;
    name = line.substr(0, end);
    return true;
}

// The text table read once: its text, its header, and where the entries of
// each section begin (after the section's first line of that name).
struct TextTable {
    std::string text;
    long version = 0;
    long variant = 0;
    std::unordered_map<std::string, std::size_t> sections;
};

// Reads the table and its header, and finds its sections the way a search
// for one of them reads the lines; false when the file cannot be read or
// the header is bad.
bool read_table(const std::string& table_path, TextTable& table) {
    if (!read_whole_file(table_path, table.text)) return false;
    TableReader reader(table.text);
    if (reader.word() != "DCLTEXT") return false;
    if (!reader.number(table.version) || !reader.number(table.variant)) return false;
    file_state().variant = static_cast<std::int32_t>(table.variant);
    if (table.version <= 0 || table.variant <= 0) return false;
    std::string name;
    while (!reader.at_end()) {
        if (section_name(reader.rest_of_line(kTableLineLimit), name))
            table.sections.try_emplace(name, reader.position());
    }
    return true;
}

// One section of a table read whole into slots 1..count (slots 0..count
// emptied first); 1 when the section was found.
int section_texts(const TextTable& table, std::string_view section, int count, DialogTexts& slots) {
    count = std::min(std::max(count, 0), kDialogTextSlots);
    for (int i = 0; i <= count; ++i) slots[static_cast<std::size_t>(i)].clear();
    const auto found = table.sections.find(std::string(section));
    if (found == table.sections.end()) return 0;
    TableReader reader(table.text, found->second);
    if (table.version == 1) read_entries(reader, static_cast<std::int32_t>(table.variant), count, slots);
    return 1;
}

// A dialog file that cannot be written is reported once a session: every
// command asks for the file again.
void alert_not_written_once(const std::string& path, const std::string& why) {
    DialogFileState& state = file_state();
    if (state.alert_once == 0) return;
    state.alert_once = 0;
    if (host_file_in_use(path.c_str()) == 1) {
        ads_alert("koravix.dcl file is locked.\nCannot make new file.");
        return;
    }
    ads_alert(("Cannot make new file \"" + path + "\":\n" + why + ".").c_str());
}

// A dialog file that is there but gives no dialogs: empty, or unreadable.
bool unusable(const std::string& path) {
    std::FILE* file = host_fopen(path.c_str(), "rb");
    if (file == nullptr) return true;
    const bool empty = std::fgetc(file) == EOF;
    std::fclose(file);
    return empty;
}

// Whether two paths name one file.
bool same_file(const std::string& a, const std::string& b) {
    char real_a[1024] = {};
    char real_b[1024] = {};
    return host_real_path(a.c_str(), real_a, sizeof real_a) == RTNORM &&
           host_real_path(b.c_str(), real_b, sizeof real_b) == RTNORM && std::string_view(real_a) == real_b;
}

}  // namespace

int read_dialog_texts(const std::string& table_path, std::string_view section, int count, DialogTexts& slots) {
    TextTable table;
    if (!read_table(table_path, table)) return 0;
    return section_texts(table, section, count, slots);
}

int write_dialog_file(const std::string& template_path, const std::string& table_path, const std::string& output_path) {
    // The table is read once for the whole file, however many dialogs the
    // template holds.
    TextTable table;
    DialogTexts globals;
    if (!read_table(table_path, table) || section_texts(table, "Global", kGlobalTextSlots, globals) != 1) return 0;
    std::string source;
    if (!read_whole_file(template_path, source)) return 0;
    DialogTexts dialog_texts;
    TableReader reader(source);
    std::string name;
    std::string out;
    while (!reader.at_end()) {
        // Lines are whole strings: a long generated line is never split.
        std::string line = reader.rest_of_line(0);
        const bool stop = check_step_break(kCopyStepCode) == 1;
        fill_placeholders(line, "KORA_STR", kDialogTextSlots, dialog_texts);
        fill_placeholders(line, "KORA_GBL", kGlobalTextSlots, globals);
        // The texts of a dialog apply from the line after its ":dialog" line.
        if (dialog_name_of(line, name)) section_texts(table, name, kDialogTextSlots, dialog_texts);
        out += line;
        out += '\n';
        if (stop) break;
    }
    // An empty template would give a file that is made again at every
    // command.
    if (out.empty()) return 0;
    std::string why;
    if (!replace_whole_file(output_path, out, why)) {
        alert_not_written_once(output_path, why);
        return 0;
    }
    print_text("\nNew file:" + output_path + "\n");
    return 1;
}

int make_dialog_file() {
    std::string found;
    std::string home;
    if (find_support_file(102, kDialogFileName, found)) {
        // A file the module made that gives no dialogs (a write cut short
        // in an earlier version, an empty copy) is made again in its place;
        // any other is left alone.
        if (!unusable(found) || !home_directory(home) || !same_file(found, join_path(home, kDialogFileName))) return 0;
    }
    std::string template_path;
    std::string table_path;
    if (!find_support_file(103, "KORAVIX.ICL", template_path) || !find_support_file(104, "DCLTEXT.DAT", table_path) ||
        !home_directory(home)) {
        return 0;
    }
    return write_dialog_file(template_path, table_path, join_path(home, kDialogFileName));
}

std::int32_t dialog_text_variant() { return file_state().variant; }

void reset_dialog_file() { file_state() = DialogFileState{}; }

}  // namespace kv
