// Types and result codes of the host's ADS-style programming interface.
// Modules and the host meet through these: result-buffer lists, entity and
// selection-set names, points and the status codes every call answers.
#pragma once

#include <cstdint>

using ads_real = double;
using ads_point = ads_real[3];
using ads_matrix = ads_real[4][4];
// Entity and selection-set names: two 32-bit words, both at least 1 for a
// live name; {0, 0} is the null name.
using ads_name = std::int32_t[2];

// Status codes answered by every call.
inline constexpr int RTNONE = 5000;  // no result / empty input
inline constexpr int RTNORM = 5100;  // success
inline constexpr int RTERROR = -5001;
inline constexpr int RTCAN = -5002;    // cancelled (ESC, end of input)
inline constexpr int RTREJ = -5003;    // request rejected
inline constexpr int RTFAIL = -5004;   // link failure
inline constexpr int RTKWORD = -5005;  // a keyword was entered

// Result types of result-buffer items (besides DXF group codes).
inline constexpr short RTREAL = 5001;
inline constexpr short RTPOINT = 5002;  // 2D point
inline constexpr short RTSHORT = 5003;
inline constexpr short RTANG = 5004;
inline constexpr short RTSTR = 5005;
inline constexpr short RTENAME = 5006;
inline constexpr short RTPICKS = 5007;
inline constexpr short RTORINT = 5008;
inline constexpr short RT3DPOINT = 5009;
inline constexpr short RTLONG = 5010;
inline constexpr short RTVOID = 5014;
inline constexpr short RTLB = 5016;    // list begin
inline constexpr short RTLE = 5017;    // list end
inline constexpr short RTDOTE = 5018;  // dotted pair
inline constexpr short RTNIL = 5019;
inline constexpr short RTDXF0 = 5020;  // group 0 in filter lists
inline constexpr short RTT = 5021;
inline constexpr short RTRESBUF = 5023;

struct ads_binary {
    short clen = 0;
    char* buf = nullptr;
};

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    char* rstring;
    std::int32_t rlname[2];
    std::int32_t rlong;
    ads_binary rbinary;
};

// One item of a result-buffer list. Lists handed out by the host belong to
// the caller, who releases them with ads_relrb; strings (rstring) and binary
// chunks are owned by their item and released with it.
struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};
