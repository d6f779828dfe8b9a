// Small drawings for the command-line, selection and undo tests: an R12
// DXF written from (code, value) pairs (tests/support/dxf_builder.h), made the
// current drawing, and a few helpers to read entities back group by group.
#pragma once

#include "ads.h"
#include "host/commands/command_line.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "host/sysvars/drawing_sync.h"
#include "host/sysvars/sysvar_table.h"
#include "tests/support/dxf_builder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// A drawing with layers 0, WALLS (colour 1), LOCKED (locked, colour 3) and
// OFFLAYER (off), linetypes CONTINUOUS and DASHED, style STANDARD, the ACAD
// application, dimension style STANDARD and the given entities (each a group
// list starting with 0 TYPE; handles are given by the caller or repaired).
inline std::string r12_drawing(const std::vector<Groups>& entities, const std::vector<Groups>& blocks = {}) {
    std::string s;
    append_groups(s, {{0, "SECTION"},
                      {2, "HEADER"},
                      {9, "$ACADVER"},
                      {1, "AC1009"},
                      {9, "$CLAYER"},
                      {8, "0"},
                      {9, "$DIMSCALE"},
                      {40, "1.0"},
                      {9, "$DIMASZ"},
                      {40, "0.18"},
                      {9, "$LUNITS"},
                      {70, "2"},
                      {9, "$HANDLING"},
                      {70, "1"},
                      {9, "$HANDSEED"},
                      {5, "1000"},
                      {0, "ENDSEC"}});
    append_groups(s, {{0, "SECTION"}, {2, "TABLES"}});
    append_groups(
        s, {{0, "TABLE"}, {2, "LTYPE"}, {70, "2"},    {0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"},    {3, "Solid line"},
            {72, "65"},   {73, "0"},    {40, "0.0"},  {0, "LTYPE"}, {2, "DASHED"},     {70, "0"},    {3, "__ __"},
            {72, "65"},   {73, "2"},    {40, "0.75"}, {49, "0.5"},  {49, "-0.25"},     {0, "ENDTAB"}});
    append_groups(
        s, {{0, "TABLE"},      {2, "LAYER"},      {70, "4"},     {0, "LAYER"}, {2, "0"},          {70, "0"},
            {62, "7"},         {6, "CONTINUOUS"}, {0, "LAYER"},  {2, "WALLS"}, {70, "0"},         {62, "1"},
            {6, "CONTINUOUS"}, {0, "LAYER"},      {2, "LOCKED"}, {70, "4"},    {62, "3"},         {6, "CONTINUOUS"},
            {0, "LAYER"},      {2, "OFFLAYER"},   {70, "0"},     {62, "-5"},   {6, "CONTINUOUS"}, {0, "ENDTAB"}});
    append_groups(s, {{0, "TABLE"},
                      {2, "STYLE"},
                      {70, "1"},
                      {0, "STYLE"},
                      {2, "STANDARD"},
                      {70, "0"},
                      {40, "0.0"},
                      {41, "1.0"},
                      {50, "0.0"},
                      {71, "0"},
                      {42, "0.2"},
                      {3, "txt"},
                      {4, ""},
                      {0, "ENDTAB"}});
    append_groups(s, {{0, "TABLE"}, {2, "APPID"}, {70, "1"}, {0, "APPID"}, {2, "ACAD"}, {70, "0"}, {0, "ENDTAB"}});
    append_groups(s, {{0, "TABLE"},
                      {2, "DIMSTYLE"},
                      {70, "1"},
                      {0, "DIMSTYLE"},
                      {2, "STANDARD"},
                      {70, "0"},
                      {40, "1.0"},
                      {41, "0.18"},
                      {42, "0.0625"},
                      {140, "0.18"},
                      {0, "ENDTAB"}});
    append_groups(s, {{0, "ENDSEC"}});
    append_blocks_section(s, blocks);
    append_entities_section(s, entities);
    return s;
}

// Loads the drawing as the current one and starts a fresh transcript.
inline void load_current(const std::string& dxf) {
    auto r = host::Database::load(dxf);
    ASSERT_TRUE(r.db) << r.error;
    host::install_session();
    host::use_session_drawing(std::move(r.db));
    host::transcript_clear();
}

inline host::Database& db() { return host::current_drawing(); }

inline host::ObjectId by_handle(const char* h) { return db().find_by_handle(h); }

inline void name_of(host::ObjectId id, ads_name out) { db().to_name(id, out); }

inline std::string value(host::ObjectId id, int code) {
    for (const auto& t : db().tags(id)) {
        if (t.code == code) return t.value;
    }
    return "<none>";
}

inline double real(host::ObjectId id, int code) {
    for (const auto& t : db().tags(id)) {
        if (t.code == code) return std::stod(t.value);
    }
    return -1e300;
}

// Live, non-erased entities of the ENTITIES section, by type.
inline std::vector<host::ObjectId> live_of_type(const std::string& type) {
    std::vector<host::ObjectId> out;
    for (host::ObjectId id : db().entities()) {
        if (db().valid(id) && !db().erased(id) && db().type(id) == type) out.push_back(id);
    }
    return out;
}

// Compares two saved drawings line by line and names the first difference.
// The handle seed is left out: handles are never handed out twice, so a
// drawing whose additions were taken back keeps its advanced seed.
inline ::testing::AssertionResult same_drawing(const std::string& a, const std::string& b) {
    auto lines = [](const std::string& s) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start <= s.size()) {
            std::size_t e = s.find('\n', start);
            if (e == std::string::npos) e = s.size();
            out.push_back(s.substr(start, e - start));
            start = e + 1;
        }
        return out;
    };
    auto la = lines(a), lb = lines(b);
    for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "<end>";
        const std::string y = i < lb.size() ? lb[i] : "<end>";
        if (i > 0 && la[i - 1] == "$HANDSEED") continue;  // the group code line follows the name
        if (i > 1 && la[i - 2] == "$HANDSEED") continue;
        if (x != y) {
            return ::testing::AssertionFailure() << "line " << i + 1 << ": \"" << x << "\" vs \"" << y << "\""
                                                 << " (after \"" << (i > 0 ? la[i - 1] : "") << "\")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs a command from tokens, as ads_command would.
inline int run(std::vector<host::Token> tokens) { return host::run_command_tokens(std::move(tokens), false); }

inline host::Token S(const char* s) { return host::Token::str(s); }
inline host::Token P(double x, double y, double z = 0.0) { return host::Token::pt(x, y, z); }
inline host::Token E(host::ObjectId id) {
    ads_name n;
    name_of(id, n);
    return host::Token::ename(n[0], n[1]);
}

}  // namespace kvtest
