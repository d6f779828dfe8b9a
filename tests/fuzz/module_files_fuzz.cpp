// Fuzzes the readers and writers of the module's own files: the same bytes
// are read as kvset.dat, kvcolor.dat and kvtext.dat. Whatever a reader
// takes, the file the module then writes must read back to the same
// settings, colours or texts, and so write the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/colours/colours.h"
#include "foundation/core/console_output.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/default_messages.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/settings.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void settings_read_back(std::string_view bytes) {
    kv::reset_settings_state();
    kv::reset_options_timing();
    kv::clear_centerline_types();
    kv::read_settings_text(bytes);
    const std::string once = kv::settings_file_text();
    kv::read_settings_text(once);
    check(kv::settings_file_text() == once);
}

void colours_read_back(std::string_view bytes) {
    kv::reset_colour_state();
    kv::read_colour_text(bytes);
    kv::apply_colours();
    const std::string once = kv::colour_file_text();
    check(kv::read_colour_text(once));
    kv::apply_colours();
    check(kv::colour_file_text() == once);
}

std::vector<std::string> message_slots() {
    std::vector<std::string> slots;
    for (int n = 1; n <= kv::kMessageCount; ++n) slots.push_back(kv::message_slot(n));
    return slots;
}

void messages_read_back(std::string_view bytes) {
    kv::reset_messages();
    std::string file(bytes);
    std::int32_t added = 0;
    if (kv::complete_message_bytes(file, added) != kv::MessageFileKind::Messages) {
        check(file == bytes);  // not a message file: left as it is
        return;
    }
    check(file.size() >= bytes.size() && file.compare(0, bytes.size(), bytes) == 0);  // the user's bytes kept
    const std::vector<std::string> slots = message_slots();
    kv::reset_messages();
    std::string again = file;
    check(kv::complete_message_bytes(again, added) == kv::MessageFileKind::Messages);
    check(added == 0 && again == file);
    check(message_slots() == slots);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Refusals are printed; nothing here needs to see them.
    static const bool quiet = (kv::set_print_sink([](std::string_view) {}), true);
    (void)quiet;
    const std::string_view bytes{reinterpret_cast<const char*>(data), size};
    settings_read_back(bytes);
    colours_read_back(bytes);
    messages_read_back(bytes);
    return 0;
}
