// The message table, its file kvtext.dat and the value-slot helpers.
#include "foundation/messages/messages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/messages/default_messages.h"
#include "foundation/messages/message_services.h"
#include "foundation/messages/module_files.h"
#include "foundation/paths/search_paths.h"
#include "foundation/text/path_text.h"
#include "host_files.h"

namespace kv {
namespace {

constexpr const char* kMessageFileName = "kvtext.dat";
constexpr const char* kHeaderWord = "KVTEXT";
constexpr int kLinesAddedMessage = 153;

using Slots = std::array<std::string, kMessageCount + 1>;

struct MessageTable {
    // The texts as read or filled in; what the file holds.
    Slots read_texts;
    // The same after alias substitution; what callers get. Kept apart so
    // that a reload substitutes into the original texts again, instead of
    // into texts that already carry an alias.
    Slots shown_texts;
    std::int32_t loaded = 0;
    std::int32_t lines_added = 0;
    // A problem with the file is reported at the first load that meets it,
    // not again at every reload of the session.
    bool file_problem_reported = false;
    GuidePopup guide_popup;
};

MessageTable& table() {
    static MessageTable state;
    return state;
}

std::string slot_text(const std::string& text) {
    return text.size() > kMessageLimit ? text.substr(0, kMessageLimit) : text;
}

// A cursor over the file's bytes that reads the way the file was always
// read: a first word, a version number, then numbered lines.
class MessageFileReader {
public:
    explicit MessageFileReader(std::string_view bytes) : bytes_(bytes) {}

    bool at_end() const { return pos_ >= bytes_.size(); }

    void skip_space() {
        while (!at_end() && std::isspace(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
    }

    std::string_view word() {
        skip_space();
        const std::size_t start = pos_;
        while (!at_end() && !std::isspace(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
        return bytes_.substr(start, pos_ - start);
    }

    // A UTF-8 byte-order mark at the start is not part of the text.
    void skip_byte_order_mark() {
        if (pos_ == 0 && bytes_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    }

    // An optionally signed decimal number after blanks and line ends; false
    // when none follows (a consumed sign stays consumed).
    bool integer(long& value) {
        skip_space();
        bool negative = false;
        if (!at_end() && (bytes_[pos_] == '+' || bytes_[pos_] == '-')) {
            negative = bytes_[pos_] == '-';
            ++pos_;
        }
        bool any = false;
        long number = 0;
        while (!at_end() && std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) {
            if (number < 1000000000L) number = number * 10 + (bytes_[pos_] - '0');
            any = true;
            ++pos_;
        }
        value = negative ? -number : number;
        return any;
    }

    // The rest of the current line, its line end consumed; a carriage return
    // before the line feed belongs to the line end.
    std::string rest_of_line() {
        const std::size_t start = pos_;
        while (!at_end() && bytes_[pos_] != '\n') ++pos_;
        std::string line(bytes_.substr(start, pos_ - start));
        if (!at_end()) ++pos_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }

    // The text part after a number: exactly one separator character, then
    // the line, cut to `limit`; the rest of a longer line is dropped.
    std::string message_text(std::size_t limit) {
        if (at_end()) return {};
        const char separator = bytes_[pos_];
        if (separator == '\n') {
            ++pos_;
            return {};
        }
        if (separator == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n') {
            pos_ += 2;
            return {};
        }
        ++pos_;
        std::string text = rest_of_line();
        if (text.size() > limit) text.resize(limit);
        return text;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// The file's line of message n with the given text.
std::string message_line(int n, std::string_view text) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d ", n);
    std::string line = number;
    line += text;
    line += '\n';
    return line;
}

MessageFileKind read_message_bytes(std::string_view bytes) {
    MessageFileReader reader(bytes);
    reader.skip_byte_order_mark();
    if (reader.word() != kHeaderWord) return MessageFileKind::NotMessages;
    Slots& slots = table().read_texts;
    for (std::string& text : slots) text.clear();
    long version = 0;
    if (!reader.integer(version) || version != 1) return MessageFileKind::OtherVersion;
    while (true) {
        reader.skip_space();
        if (reader.at_end()) break;
        long number = 0;
        if (reader.integer(number)) {
            std::string text = reader.message_text(kMessageLimit);
            if (number >= 1 && number <= kMessageCount) slots[static_cast<std::size_t>(number)] = std::move(text);
        } else {
            reader.rest_of_line();
        }
    }
    return MessageFileKind::Messages;
}

std::int32_t fill_in_messages(std::string* added_lines) {
    std::int32_t added = 0;
    Slots& slots = table().read_texts;
    for (int n = 1; n <= kMessageCount; ++n) {
        std::string& text = slots[static_cast<std::size_t>(n)];
        if (!text.empty()) continue;
        text = slot_text(default_message(n));
        if (text.empty()) continue;
        ++added;
        if (added_lines != nullptr) *added_lines += message_line(n, text);
    }
    return added;
}

}  // namespace

MessageFileKind complete_message_bytes(std::string& bytes, std::int32_t& added) {
    const MessageFileKind kind = read_message_bytes(bytes);
    if (kind != MessageFileKind::Messages) {
        added = fill_in_messages(nullptr);
        return kind;
    }
    std::string added_lines;
    added = fill_in_messages(&added_lines);
    if (added > 0) {
        if (bytes.back() != '\n') bytes += '\n';
        bytes += added_lines;
    }
    return kind;
}

std::string message_slot(int n) {
    return n >= 1 && n <= kMessageCount ? table().read_texts[static_cast<std::size_t>(n)] : std::string();
}

namespace {

void show_unsubstituted() { table().shown_texts = table().read_texts; }

void substitute_aliases() {
    MessageTable& state = table();
    for (int n = 1; n <= kMessageCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        state.shown_texts[i] = state.read_texts[i];
        message_services().apply_aliases(kMessageLimit, state.shown_texts[i]);
    }
}

int offer_guide_popup(int n, const std::string& text) {
    const GuidePopup& popup = table().guide_popup;
    return popup ? popup(n, text) : 0;
}

std::string message_file_path(const std::string& home) { return join_path(home, kMessageFileName); }

void report_file_problem(const std::string& text) {
    MessageTable& state = table();
    if (state.file_problem_reported) return;
    state.file_problem_reported = true;
    print_text(text + "\n");
}

}  // namespace

void set_default_messages() {
    Slots& slots = table().read_texts;
    for (int n = 1; n <= kMessageCount; ++n) slots[static_cast<std::size_t>(n)] = slot_text(default_message(n));
}

int write_message_file() {
    std::string home;
    if (!home_directory(home)) return 0;
    std::string bytes = std::string(kHeaderWord) + " 1\n" + message_file_comments();
    const Slots& slots = table().read_texts;
    for (int n = 1; n <= kMessageCount; ++n) bytes += message_line(n, slots[static_cast<std::size_t>(n)]);
    std::string failure;
    if (write_whole_file(message_file_path(home), bytes, &failure)) return 1;
    report_file_problem(failure);
    return 0;
}

namespace {

bool all_blank(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// The file's bytes as read: add a line at its end for every text it lacks.
// Answers whether the file now holds every text it lacked.
bool complete_message_file(const std::string& path, std::string& bytes) {
    MessageTable& state = table();
    if (complete_message_bytes(bytes, state.lines_added) != MessageFileKind::Messages) {
        // Not a message file of this version: the file is not ours to change.
        report_file_problem("\"" + path + "\" does not begin with \"" + kHeaderWord +
                            " 1\": the built-in texts are used and the file is left as it is.");
        return false;
    }
    if (state.lines_added == 0) return true;
    std::string failure;
    if (write_whole_file(path, bytes, &failure)) return true;
    report_file_problem(failure);
    return false;
}

}  // namespace

void load_message_table() {
    MessageTable& state = table();
    state.loaded = 1;
    std::string home;
    if (!home_directory(home)) {
        set_default_messages();
        substitute_aliases();
        return;
    }
    const std::string path = message_file_path(home);
    std::string bytes;
    const bool exists = host_exists(path.c_str()) != 0;
    const bool read = exists && read_whole_file(path, bytes);
    if (!exists || (read && all_blank(bytes))) {
        // An empty file (a write cut short) counts as none.
        set_default_messages();
        write_message_file();
        state.lines_added = 0;
    } else if (!read) {
        report_file_problem("Cannot read \"" + path + "\": the built-in texts are used.");
        state.lines_added = fill_in_messages(nullptr);
    } else if (complete_message_file(path, bytes) && state.lines_added > 0) {
        // Reported only when the file really holds the added lines.
        show_unsubstituted();
        std::string text;
        get_message(-kLinesAddedMessage, text);
        offer_guide_popup(kLinesAddedMessage, text);
        print_message_with_int(kLinesAddedMessage, 1, state.lines_added);
    }
    substitute_aliases();
}

void reload_messages() { table().loaded = 0; }

std::int32_t message_lines_added() { return table().lines_added; }

int get_message(int n, std::string& out) {
    MessageTable& state = table();
    if (state.loaded == 0) load_message_table();
    const int number = n < 0 ? -n : n;
    out = (number == 0 || number > kMessageCount) ? std::string(" ")
                                                  : state.shown_texts[static_cast<std::size_t>(number)];
    if (kverror_level() == -1) out = "[" + std::to_string(number) + "]" + out;
    return n >= 0 ? offer_guide_popup(n, out) : 0;
}

std::string message_text(int n) {
    std::string text;
    get_message(n > 0 ? -n : n, text);
    return text;
}

void insert_into_message(int n, std::string_view text, std::string& out) {
    std::string message = n >= 1 ? message_text(n) : out;
    const auto angle = message.find("<>");
    const auto square = message.find("[]");
    if (angle == std::string::npos && square == std::string::npos) {
        out = std::move(message);
        return;
    }
    if (square == std::string::npos || (angle != std::string::npos && angle < square)) {
        message.insert(angle + 1, text);
    } else {
        message.replace(square, 2, text);
    }
    out = std::move(message);
}

void format_message_int(int n, int value, std::string& out) {
    if ((n == kLinesAddedMessage || n == -kLinesAddedMessage) && value == 0) value = table().lines_added;
    insert_into_message(n, std::to_string(value), out);
}

void format_message_real(int n, double value, int precision, std::string& out) {
    char number[512];
    std::snprintf(number, sizeof number, "%.*f", precision, value);
    insert_into_message(n, number, out);
}

namespace {

void print_with_newline(const std::string& text, int newline) { print_text(newline == 1 ? text + "\n" : text); }

}  // namespace

void print_message(int n, int newline) {
    std::string text;
    get_message(n, text);
    print_with_newline(text, newline);
}

void print_message_with_text(int n, int newline, std::string_view text) {
    std::string out;
    insert_into_message(n, text, out);
    print_with_newline(out, newline);
}

void print_message_with_int(int n, int newline, int value) {
    std::string out;
    format_message_int(n, value, out);
    print_with_newline(out, newline);
}

void print_message_with_real(int n, int newline, double value, int precision) {
    std::string out;
    format_message_real(n, value, precision, out);
    print_with_newline(out, newline);
}

void set_guide_popup(GuidePopup popup) { table().guide_popup = std::move(popup); }

MessageServices& message_services() {
    static MessageServices services;
    return services;
}

void reset_messages() {
    MessageTable& state = table();
    for (std::string& text : state.read_texts) text.clear();
    for (std::string& text : state.shown_texts) text.clear();
    state.loaded = 0;
    state.lines_added = 0;
    state.file_problem_reported = false;
}

}  // namespace kv
