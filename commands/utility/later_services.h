// What the command handlers take from units that join the module after the
// command layer's first slice: the setting prompts, the About, colour and
// guide dialogs, the dialog-file generator and the help topics. Each slot
// starts with a stand-in that says in one line that the part is not there
// yet (the help stand-in already opens the help); the unit that provides it
// installs its function here.
#pragma once

namespace kv {

struct LaterServices {
    // Asks for one setting on the command line by its prompt number.
    void (*prompt_setting)(int id);
    void (*about_dialog)();
    void (*colour_dialog)();
    void (*guide_dialog)();
    // Makes koravix.dcl when it is missing; the answer is not looked at.
    int (*make_dialog_file)();
    // Opens the on-line help at a topic; answers 1.
    int (*show_help)(int topic);
};
LaterServices& later_services();

// The stand-ins, as installed at module load.
void reset_later_services();

// One line that the named part is not available yet.
void say_not_available(const char* what);

}  // namespace kv
