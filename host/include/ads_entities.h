// Host API: database, entities, tables, result lists, the database-class view.
#pragma once

#include "ads_types.h"

// Result-buffer items: a new zeroed item of the given type, and the release
// of a whole list with the strings and binary chunks its items own.
resbuf* ads_newrb(int type);
int ads_relrb(resbuf* rb);

// Builds a list from (type, value) pairs ended by 0 or RTNONE, as ADS does:
// RTSTR/string codes take const char*, reals double, points const double*,
// shorts int, longs int32, names const int32_t* (also pointer groups 330-369
// and 390-399, which entget hands out as names), binary chunks (310-319,
// 1004) an int length and a const char*. Group 0 is written RTDXF0, since a
// 0 ends the arguments; entmake and entmod read RTDXF0 as group 0.
resbuf* ads_buildlist(int rtype, ...);

resbuf* ads_entget(const ads_name ent);
resbuf* ads_entgetx(const ads_name ent, const resbuf* apps);
int ads_entmod(const resbuf* ent);
// Complex entities arrive one list at a time: POLYLINE (or INSERT with
// 66 = 1), its VERTEX (ATTRIB) lists, then SEQEND; a block definition is
// BLOCK, its entities, then ENDBLK, which answers RTKWORD for an anonymous
// block (its name: host::last_anonymous_block_name, read like a keyword).
// A layer that does not exist yet is made.
int ads_entmake(const resbuf* ent);
int ads_entdel(const ads_name ent);
int ads_entnext(const ads_name ent, ads_name result);  // ent null or {0,0}: first entity
int ads_entlast(ads_name result);
int ads_entupd(const ads_name ent);
int ads_handent(const char* handle, ads_name entres);
int ads_regapp(const char* appname);

resbuf* ads_tblsearch(const char* tblname, const char* sym, int setnext);
resbuf* ads_tblnext(const char* tblname, int rewind);
int ads_tblobjname(const char* tblname, const char* sym, ads_name result);

// Copies a name (ads_name_set) and tests names (ads_name_equal, ads_name_nil).
inline void ads_name_set(const ads_name from, ads_name to) {
    to[0] = from[0];
    to[1] = from[1];
}
inline bool ads_name_equal(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }
inline bool ads_name_nil(const ads_name a) { return a[0] == 0 && a[1] == 0; }
inline void ads_name_clear(ads_name a) {
    a[0] = 0;
    a[1] = 0;
}
