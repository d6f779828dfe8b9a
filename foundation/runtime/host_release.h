// The host's release and platform, read once from ACADVER and PLATFORM: a few
// paths of the module differ by release (the progress line, entity writing)
// or by platform (dialog buttons, help files), and an unsupported release is
// refused here with its messages. Also the lines of the version banner.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// 12, 13 or 14; 0 (with the refusal messages) for any other release, and for
// release 13 before update c4 except on platform 1.
int get_acad_version();
// Sets platform_code and platform_name from PLATFORM.
void get_platform();
// release_number := get_acad_version(); builds the use line.
void make_version_lines();
// Mode 3 always prints; the others only at a non-zero error level, mode 1
// once until the level goes back to 0.
void print_version_banner(int mode);

// The stored release (0 while unknown); the dispatcher stores the answer of
// get_acad_version here.
std::int32_t release_number();
void set_release_number(std::int32_t release);
std::int32_t platform_code();
const std::string& platform_name();
const std::string& version_text();
const std::string& use_line();
const std::string& notice_text();

// Back to the state at module load.
void reset_host_release();

}  // namespace kv
