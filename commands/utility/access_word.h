// The developer lock of KVERROR and KVDATABASE: the password prompt, read
// without echo and never kept in the transcript, and the check of the answer
// against the two access words of the settings.
#pragma once

#include <string>

namespace kv {

// 1 when the answer is exactly one of the two access words (same length,
// same characters, case-sensitive, no trimming); the answer is wiped.
int check_access_word(std::string& answer);

// "Enter password: " and check_access_word of the answer; 0 when cancelled.
int ask_access_word();

}  // namespace kv
