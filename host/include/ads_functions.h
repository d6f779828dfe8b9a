// Host API: function registration, arguments and results, module entry point.
#pragma once

#include "ads_types.h"

int ads_defun(const char* sname, short funcno);
int ads_undef(const char* sname, short funcno);
int ads_getfuncode();
resbuf* ads_getargs();
int ads_retvoid();
int ads_retnil();
int ads_rett();
int ads_retstr(const char* s);
int ads_retint(int ival);
int ads_retreal(ads_real rval);
int ads_retpoint(const ads_point pt);
int ads_retname(const ads_name aname, int type);
int ads_retlist(const resbuf* rbuf);
int ads_fail(const char* str);
int ads_xload(const char* app);
int ads_arxload(const char* app);
resbuf* ads_loaded();

// Entry-point messages a module receives from the host.
inline constexpr int kInitAppMsg = 1;
inline constexpr int kUnloadAppMsg = 2;
inline constexpr int kLoadDwgMsg = 3;
inline constexpr int kUnloadDwgMsg = 4;
inline constexpr int kInvkSubrMsg = 5;

// The signature of a module's entry point, exported as "acrxEntryPoint".
using ModuleEntryPoint = int (*)(int message, void* app);
