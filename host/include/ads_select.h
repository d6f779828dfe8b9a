// Host API: selection sets.
#pragma once

#include "ads_types.h"

// A set name obtained here or from ads_ssadd stays live until ads_ssfree releases it.
int ads_ssget(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
int ads_ssadd(const ads_name ename, const ads_name sname, ads_name result);
int ads_ssdel(const ads_name ename, const ads_name ss);
int ads_sslength(const ads_name sname, std::int32_t* len);
// Members count from 0: a length of 3 means i runs 0 to 2.
int ads_ssname(const ads_name ss, std::int32_t i, ads_name entres);
int ads_ssmemb(const ads_name ename, const ads_name ss);
int ads_ssfree(const ads_name sname);
