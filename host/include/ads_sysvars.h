// Host API: system variables.
#pragma once

#include "ads_types.h"

// Reads a system variable into *result (RTSHORT, RTREAL, RTSTR, RT3DPOINT or
// RTPOINT); a string result is owned by the caller (free it with free()).
int ads_getvar(const char* sym, resbuf* result);
int ads_setvar(const char* sym, const resbuf* val);
