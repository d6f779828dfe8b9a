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
// Loading: ads_arxload/ads_arxunload take a shared library, ads_xload and
// ads_xunload an external program started as a child process of the host.
int ads_xload(const char* app);
int ads_xunload(const char* app);
int ads_arxload(const char* app);
int ads_arxunload(const char* app);
// The loaded modules and external programs, as a list of RTSTR paths.
resbuf* ads_loaded();

// The dynamic linker's unlock of an application (the `app` its entry point
// received), so that it may be unloaded; recorded by the host.
int acrxUnlockApplication(void* app);

// Entry-point messages a module receives from the host.
inline constexpr int kInitAppMsg = 1;
inline constexpr int kUnloadAppMsg = 2;
inline constexpr int kLoadDwgMsg = 3;
inline constexpr int kUnloadDwgMsg = 4;
inline constexpr int kInvkSubrMsg = 5;

// The signature of a module's entry point, exported as "acrxEntryPoint".
using ModuleEntryPoint = int (*)(int message, void* app);

// External programs. They are linked with the host's link library (kvlink),
// not with the host: ads_init connects to the host over the link pipe, and
// each ads_link sends the reply to the last request and waits for the next
// one. The other API calls of the program (ads_defun, ads_getargs, ads_ret*,
// ads_printf, ads_getvar, ads_command, ...) travel over the same pipe.
int ads_init(int argc, char* argv[]);
int ads_link(int reply);
// Binds a handler to a function code; ads_link runs it for RQSUBR requests of
// that code and answers its result.
int ads_regfunc(int (*handler)(), int fcode);

// Requests an external program receives from ads_link, and its replies.
inline constexpr int RQTERM = 0;
inline constexpr int RQSAVE = 14;
inline constexpr int RQEND = 15;
inline constexpr int RQQUIT = 16;
inline constexpr int RQXLOAD = 100;
inline constexpr int RQXUNLD = 101;
inline constexpr int RQSUBR = 102;
inline constexpr int RSRSLT = 1;
inline constexpr int RSERR = 3;
