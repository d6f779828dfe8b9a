// The dialog file koravix.dcl, generated from the template KORAVIX.ICL and
// the text table DCLTEXT.DAT when it is missing, so that the dialogs can be
// translated by editing the text table alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr int kGlobalTextSlots = 10;  // "KORA_GBL1" .. "KORA_GBL10"
inline constexpr int kDialogTextSlots = 50;  // "KORA_STR1" .. "KORA_STR50"
inline constexpr std::size_t kDialogTextLimit = 100;

// Slots 0..count of one kind; slot 0 is never filled.
using DialogTexts = std::array<std::string, kDialogTextSlots + 1>;

// Generates koravix.dcl in the home directory when it is not found on the
// support path, or the one found is the home directory's and is empty or
// unreadable, and the template, the text table and the home directory are
// all there. 1 when a file was written; 0 otherwise (silently, but for a
// failed write).
int make_dialog_file();
// Copies the template to the output with its placeholders filled, reading
// the text table once, and replaces the output whole. 1 when the file was
// written; a failed write leaves the old file as it was and is alerted
// with the file's name, once a session.
int write_dialog_file(const std::string& template_path, const std::string& table_path, const std::string& output_path);
// Reads one section of the text table into slots 1..count (all slots
// 0..count emptied first). 1 when the section was found; 0 with the slots
// untouched when the table or its header is bad.
int read_dialog_texts(const std::string& table_path, std::string_view section, int count, DialogTexts& slots);

// The variant of the text table's last header read (0 before any).
std::int32_t dialog_text_variant();

// Back to the state at module load.
void reset_dialog_file();

}  // namespace kv
