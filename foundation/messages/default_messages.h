// Built-in texts of the numbered messages and the message file's comments.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

// Number of numbered messages; slot 0 of the table is not used.
inline constexpr int kMessageCount = 176;
// Longest text a message slot holds.
inline constexpr std::size_t kMessageLimit = 100;

// The built-in text of message n; "[n]unknown" for a number without one.
std::string default_message(int n);
// The comment block written after the message file's header line, with its
// line ends.
std::string message_file_comments();

}  // namespace kv
