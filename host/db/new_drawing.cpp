// The drawing a new session starts with: the minimal header, tables and
// blocks of a version, written as DXF text and read by the ordinary loader
// so that a new drawing is exactly what a file of that shape would give.
#include "host/db/database.h"

#include <tuple>

namespace host {

// Builds the text in one pass and returns the database that load makes of it. Versions are
// compared as strings: "AC1009" sorts before "AC1012" and gets the plain shape, while "AC1015"
// also gets handles, owners, subclass markers, block records, block frames and an OBJECTS section.
// Handles are fixed hexadecimal literals: 1 to 9 for tables, then 10 to 1B for records, frames and
// the dictionary. Each 330 repeats its owner's handle, or 0, and new handles must be unique and
// below the $HANDSEED of 20.
std::unique_ptr<Database> Database::create_empty(std::string_view version) {
    std::string v{version};
    bool r12 = v < "AC1012";
    std::string text;
    // A group is two lines, so add(5, "20") appends "5" and "20", each with a newline. An empty
    // value still leaves its blank line, which keeps codes and values in step.
    auto add = [&](int code, std::string_view value) {
        text += std::to_string(code);
        text += '\n';
        text += value;
        text += '\n';
    };
    add(0, "SECTION");
    add(2, "HEADER");
    add(9, "$ACADVER");
    add(1, v);
    add(9, "$HANDSEED");
    add(5, "20");
    add(9, "$CLAYER");
    add(8, "0");
    add(0, "ENDSEC");
    add(0, "SECTION");
    add(2, "TABLES");
    // Runs records between the table's head and its ENDTAB, so what they add lands inside the
    // table. The handle goes unused when r12 is set, and the records drop theirs by the same test.
    auto table = [&](const char* name, std::string_view handle, auto&& records) {
        add(0, "TABLE");
        add(2, name);
        if (!r12) {
            add(5, handle);
            add(330, "0");
            add(100, "AcDbSymbolTable");
        }
        add(70, "0");
        records();
        add(0, "ENDTAB");
    };
    table("VPORT", "1", [] {});
    table("LTYPE", "2", [&] {
        add(0, "LTYPE");
        if (!r12) {
            add(5, "10");
            add(330, "2");
            add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbLinetypeTableRecord");
        }
        add(2, "CONTINUOUS");
        add(70, "0");
        add(3, "Solid line");
        add(72, "65");
        add(73, "0");
        add(40, "0.0");
    });
    table("LAYER", "3", [&] {
        add(0, "LAYER");
        if (!r12) {
            add(5, "11");
            add(330, "3");
            add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbLayerTableRecord");
        }
        add(2, "0");
        add(70, "0");
        add(62, "7");
        add(6, "CONTINUOUS");
    });
    table("STYLE", "4", [&] {
        add(0, "STYLE");
        if (!r12) {
            add(5, "12");
            add(330, "4");
            add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbTextStyleTableRecord");
        }
        add(2, "STANDARD");
        add(70, "0");
        add(40, "0.0");
        add(41, "1.0");
        add(50, "0.0");
        add(71, "0");
        add(42, "2.5");
        add(3, "txt");
        add(4, "");
    });
    table("VIEW", "5", [] {});
    table("UCS", "6", [] {});
    table("APPID", "7", [&] {
        add(0, "APPID");
        if (!r12) {
            add(5, "13");
            add(330, "7");
            add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbRegAppTableRecord");
        }
        add(2, "ACAD");
        add(70, "0");
    });
    table("DIMSTYLE", "8", [&] {
        add(0, "DIMSTYLE");
        if (!r12) {
            // A dimension style carries its handle in group 105, since DXF gives group 5 another
            // meaning in this record.
            add(105, "14");
            add(330, "8");
            add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbDimStyleTableRecord");
        }
        add(2, "STANDARD");
        add(70, "0");
    });
    if (!r12) {
        // Handles 15 and 16 come back below as the owners of the block frames, so the two places
        // must change together.
        table("BLOCK_RECORD", "9", [&] {
            add(0, "BLOCK_RECORD");
            add(5, "15");
            add(330, "9");
            add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbBlockTableRecord");
            add(2, "*Model_Space");
            add(0, "BLOCK_RECORD");
            add(5, "16");
            add(330, "9");
            add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbBlockTableRecord");
            add(2, "*Paper_Space");
        });
    }
    add(0, "ENDSEC");
    add(0, "SECTION");
    add(2, "BLOCKS");
    if (!r12) {
        // Each tuple holds a block's name, its record's handle and the handles of its BLOCK and
        // ENDBLK. *Paper_Space thus gets frames 19 and 1A, both owned by 16, with no entities
        // between them.
        for (auto [name, br, b, e] :
             {std::tuple{"*Model_Space", "15", "17", "18"}, std::tuple{"*Paper_Space", "16", "19", "1A"}}) {
            add(0, "BLOCK");
            add(5, b);
            add(330, br);
            add(100, "AcDbEntity");
            add(8, "0");
            add(100, "AcDbBlockBegin");
            add(2, name);
            add(70, "0");
            add(10, "0.0");
            add(20, "0.0");
            add(30, "0.0");
            add(3, name);
            add(1, "");
            add(0, "ENDBLK");
            add(5, e);
            add(330, br);
            add(100, "AcDbEntity");
            add(8, "0");
            add(100, "AcDbBlockEnd");
        }
    }
    add(0, "ENDSEC");
    add(0, "SECTION");
    add(2, "ENTITIES");
    add(0, "ENDSEC");
    if (!r12) {
        add(0, "SECTION");
        add(2, "OBJECTS");
        add(0, "DICTIONARY");
        add(5, "1B");
        add(330, "0");
        add(100, "AcDbDictionary");
        add(281, "1");
        add(0, "ENDSEC");
    }
    add(0, "EOF");
    auto result = load(text);
    // A new drawing is written in the canonical form, not as this template:
    // its text stays for the values that view it, but nothing is written
    // from it.
    if (result.db->source_) {
        result.db->source_->written = false;
    }
    // The explicit move is needed because db is a member of result: a plain return would try to
    // copy the unique_ptr.
    return std::move(result.db);
}

}  // namespace host
