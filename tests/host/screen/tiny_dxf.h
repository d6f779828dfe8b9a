// A tiny R12 drawing for the screen tests, written as text: layers 0 (white),
// RED (colour 1) and OFF (switched off), a block SQ holding one BYBLOCK line
// along X from its base point (2,0), and the entities given.
#pragma once

#include "tests/support/dxf_builder.h"

#include <string>
#include <vector>

namespace kvtest {

inline std::string dxf_of(const std::vector<std::string>& entities) {
    std::string s =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n3\n"
        "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
        "0\nLAYER\n2\nRED\n70\n0\n62\n1\n6\nCONTINUOUS\n"
        "0\nLAYER\n2\nOFF\n70\n0\n62\n-3\n6\nCONTINUOUS\n"
        "0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n"
        "0\nBLOCK\n8\n0\n2\nSQ\n70\n0\n10\n2.0\n20\n0.0\n30\n0.0\n3\nSQ\n"
        "0\nLINE\n8\n0\n62\n0\n10\n2.0\n20\n0.0\n30\n0.0\n11\n3.0\n21\n0.0\n31\n0.0\n"
        "0\nENDBLK\n8\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n";
    for (const std::string& e : entities) s += e;
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

inline std::string line_entity(const char* layer, double x1, double y1, double x2, double y2) {
    return dxf_text(line("", layer, x1, y1, x2, y2));
}

}  // namespace kvtest
