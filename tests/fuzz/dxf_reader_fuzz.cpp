// Fuzzes the DXF reader with the database and entity API behind it: any
// input must load or be refused with a message, a loaded drawing must save,
// and what it saves must load again and save to the same bytes.
#include "ads.h"
#include "host/db/database.h"
#include "host/db/summary.h"
#include "host/session/session.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Drawings are read as kvhost reads them, repairs included.
    static const bool repairs = (host::install_load_repairs(), true);
    (void)repairs;
    std::string_view input{reinterpret_cast<const char*>(data), size};
    auto loaded = host::Database::load(input);
    if (!loaded.db) {
        if (loaded.error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::string once = loaded.db->to_bytes();
    auto again = host::Database::load(once);
    if (!again.db) std::abort();
    if (again.db->to_bytes() != once) std::abort();
    (void)host::drawing_summary(*again.db);

    // Walk the drawing through the API the module uses.
    host::install_session();
    host::use_session_drawing(std::move(again.db));
    ads_name e{0, 0};
    int guard = 0;
    while (ads_entnext(e, e) == RTNORM && ++guard < 2000) {
        resbuf all{nullptr, RTSTR, {}};
        all.resval.rstring = const_cast<char*>("*");
        resbuf* list = ads_entgetx(e, &all);
        if (list) ads_entmod(list);
        ads_relrb(list);
    }
    for (resbuf* t = ads_tblnext("LAYER", 1); t; t = ads_tblnext("LAYER", 0)) ads_relrb(t);
    for (resbuf* t = ads_tblnext("BLOCK", 1); t; t = ads_tblnext("BLOCK", 0)) ads_relrb(t);
    (void)host::current_drawing().to_bytes();
    return 0;
}
