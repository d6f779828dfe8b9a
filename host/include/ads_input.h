// Host API: user input: initget, getpoint, getdist, entsel, usrbrk.
#pragma once

#include "ads_types.h"

int ads_initget(int val, const char* kwl);
int ads_getpoint(const ads_point pt, const char* prompt, ads_point result);
int ads_getcorner(const ads_point pt, const char* prompt, ads_point result);
int ads_getdist(const ads_point pt, const char* prompt, ads_real* result);
int ads_getangle(const ads_point pt, const char* prompt, ads_real* result);
int ads_getorient(const ads_point pt, const char* prompt, ads_real* result);
int ads_getreal(const char* prompt, ads_real* result);
int ads_getint(const char* prompt, int* result);
int ads_getstring(int cronly, const char* prompt, char* result);  // result holds at least 133 bytes
int ads_getkword(const char* prompt, char* result);               // result holds at least 133 bytes
int ads_getinput(char* str);
// A word typed without echo (a password): the prompt is shown, the answer is
// not, and the transcript keeps the prompt only. RTCAN on ESC or the end of
// the input; result holds at least 133 bytes.
int host_getsecret(const char* prompt, char* result);  // str holds at least 133 bytes
int ads_entsel(const char* str, ads_name entres, ads_point ptres);
int ads_usrbrk();

// Initget bits.
inline constexpr int RSG_NONULL = 1;
inline constexpr int RSG_NOZERO = 2;
inline constexpr int RSG_NONEG = 4;
inline constexpr int RSG_OTHER = 128;
