// The numbered messages: every prompt, report and keyword menu of the module
// is a text fetched by number. Built-in texts can be replaced through
// kvtext.dat in the home directory (so the command line can be translated);
// missing texts are filled in and written back, and every text then names the
// user's command aliases.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

// Copies message |n| into out (" " for 0 and numbers past the last). At error
// level -1 the copy is "[n]text". A positive n offers the text to the guide
// pop-ups and answers their result; otherwise 0. Loads the table on first use.
int get_message(int n, std::string& out);
std::string message_text(int n);  // get_message(-n) without a pop-up

// Makes the next get_message read kvtext.dat again.
void reload_messages();
void load_message_table();
void set_default_messages();
// Writes kvtext.dat from the texts as read (before alias substitution).
// 1 when the whole file was written; 0 with no home directory or on any
// write error.
int write_message_file();
// Lines filled in from the built-in texts at the last load.
std::int32_t message_lines_added();

// Reads kvtext.dat's bytes into the table (a UTF-8 byte-order mark
// skipped) and fills every empty slot from the built-in texts, counting in
// `added` the slots that got a text. For a message file of version 1 a line
// for each of them is added at the end of `bytes`, which then hold what the
// file must hold. Otherwise `bytes` stay as they are: when the first word is
// not KVTEXT the table keeps its texts, with another version the built-in
// texts are used.
enum class MessageFileKind { Messages, OtherVersion, NotMessages };
MessageFileKind complete_message_bytes(std::string& bytes, std::int32_t& added);
// The text of slot n as read or filled in (before alias substitution).
std::string message_slot(int n);

// Fills the first value slot ("<>" keeps its brackets, "[]" is replaced) of
// message n (n >= 1), or of the text already in out (n <= 0).
void insert_into_message(int n, std::string_view text, std::string& out);
// For 153 and -153 a value of 0 stands for the lines added at the last load.
void format_message_int(int n, int value, std::string& out);
void format_message_real(int n, double value, int precision, std::string& out);

void print_message(int n, int newline);
void print_message_with_text(int n, int newline, std::string_view text);
void print_message_with_int(int n, int newline, int value);
void print_message_with_real(int n, int newline, double value, int precision);

// The guide pop-ups register here; without one nothing is offered. The
// answer is 1 when a pop-up was shown and used.
using GuidePopup = std::function<int(int n, const std::string& text)>;
void set_guide_popup(GuidePopup popup);

// Forgets the table (as at module load).
void reset_messages();

}  // namespace kv
