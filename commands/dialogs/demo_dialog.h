// KVDEMO and its dialog "kvdemo": the sample drawings installed with the
// module (found through the installer's list dir.txt) with a slide preview,
// the start-up switch KORADEMO.DAT, and the separate demo program. Accepting
// opens the chosen sample after asking, through "drwmod", whether the
// current drawing's changes are saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Removes the bitmaps dir.txt names from the host's program directory on
// releases 12 to 14, then runs the dialog. RTNORM.
int cmd_kvdemo();

// 1 when a sample was opened, else 0.
std::int32_t demo_dialog();

// Deletes every bitmap named in dir.txt that lies directly in the host's
// program directory; nothing without dir.txt or the program directory.
void remove_listed_bitmaps();

// "drwmod": 1 when the user chose to save or to discard the changes.
std::int32_t save_changes_dialog();

// The file name that ends with the extension in a line of dir.txt: the
// letters, digits and underscores before the extension's first occurrence,
// back to the nearest other character at position 1 or later. 1 with the
// name (at most 100 characters) when it is longer than the extension.
int extract_listed_name(std::string_view line, std::string_view extension, std::string& out);

// The samples the dialog lists, the selected one (-1: none) and the name of
// the current sample; filled at each call of the dialog.
struct SampleList {
    std::vector<std::string> names;
    std::int32_t selected = -1;
    std::string current_name;
};
const SampleList& sample_list();
// Fills the list from dir.txt: names of drawings that exist in the samples
// directory (the home directory's "samples" folder, found again at each
// call), at most 100.
void build_sample_list();

// What "drwmod" answered: 0 not asked, 1 cancelled, 2 discard, 3 save, 4
// save a drawing that has no name yet.
std::int32_t save_dialog_state();
// Opens the drawing at the path, asking first about unsaved changes; 1
// unless the user cancelled or the changes could not be saved.
int open_sample_drawing(const std::string& path);
// The name an unnamed drawing is saved under before a sample is opened:
// DWGNAME with ".dwg" in DWGPREFIX, or, when a file of that name exists,
// the first free name with a number added; empty when none is free.
std::string unnamed_drawing_path();

// Back to the state at module load.
void reset_demo_dialog();

}  // namespace kv
