// Typed access to the host's system variables. Getters hide the result
// buffers; setters read first and send nothing when the value would not
// change, and CVPORT is never set while TILEMODE is 0 (paper space). Strings
// the host hands out are counted on release 14, where the module used to
// leave them unreleased; KVMEM shows the count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/geometry/vectors.h"

namespace kv {

// The 16-bit value, sign-extended; 0 when the variable cannot be read.
int ADS_tools_getvar_int(const char* name);
int ADS_tools_getvar_int_b(const char* name);
// 0.0 when the variable cannot be read.
double ADS_tools_getvar_real(const char* name);
// Empties the buffer, then copies the string value into it, cut to size - 1
// characters. Nothing is copied when the variable is not a string.
void ADS_tools_getvar_string(const char* name, char* buffer, std::size_t size);
// The same for callers that keep a std::string; empty when unreadable.
std::string ADS_tools_getvar_string(const char* name);

// 1 while the host takes its input from a script (bit 4 of CMDACTIVE), so
// that nothing waits for a person to look.
int host_runs_script();

// UCSXDIR, UCSYDIR, VSMAX, VSMIN, TARGET, UCSORG, EXTMAX, EXTMIN and
// SCREENSIZE as the host gives them; VIEWCTR, LIMMAX and LIMMIN turned from
// the UCS into world coordinates. Any other name is not read: zero vector.
Vec3 read_view_state(const char* name);
// VIEWDIR, UCSXDIR and UCSYDIR unconverted; the zero vector otherwise.
Vec3 getvar_vector(const char* name);

// Answer RTNORM when the value is in place (also when nothing was sent),
// else the host's refusal.
int ADS_tools_setvar_int(const char* name, int value);
int ADS_tools_setvar_int_any(const char* name, int value);
// Sets only when |current - value| >= tolerance.
int ADS_tools_setvar_real(const char* name, double value, double tolerance);

// 1 when strings read from the host are released by the module, 0 when they
// are counted as kept (release 14). Decided on the first call, from ACADVER.
int getvar_strings_released();
// Characters of the strings counted as kept.
std::int32_t getvar_chars_not_removed();

// Back to the state at module load: the release policy undecided again.
void reset_system_variables();

}  // namespace kv
