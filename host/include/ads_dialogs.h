// Host API: dialogs, image and list tiles.
#pragma once

#include "ads_types.h"

// Handles of a loaded dialog file and of a running dialog.
using ads_hdlg = void*;

// What a tile's action callback receives.
struct ads_callback_packet {
    ads_hdlg dialog;
    char* tile;  // the full key of the tile
    char* value;
    void* client_data;
    int reason;  // 1 selected, 2 lost focus, 3 slider drag, 4 double click
    long x;
    long y;
};
using CLIENTFUNC = void (*)(ads_callback_packet* cpkt);

inline constexpr int DLGOK = 1;
inline constexpr int DLGCANCEL = 0;
inline constexpr int DLGALLDONE = -1;
inline constexpr int DLGSTATUS = 2;

// A dialog file given by a real absolute path, or by a name searched like
// ads_findfile; *dcl_id is negative when it cannot be loaded (the message
// names the file and line of a syntax error).
int ads_load_dialog(const char* dclfile, int* dcl_id);
int ads_unload_dialog(int dcl_id);
int ads_new_dialog(const char* dlgname, int dcl_id, CLIENTFUNC def_callback, ads_hdlg* hdlg);
int ads_new_positioned_dialog(const char* dlgname, int dcl_id, CLIENTFUNC def_callback, int x, int y, ads_hdlg* hdlg);
// Runs the dialog on console lines (show, key=value, press key, accept,
// cancel, svg key file) until a callback or the console ends it; callbacks
// run inside and may open nested dialogs. The handle is dead afterwards.
int ads_start_dialog(ads_hdlg hdlg, int* status);
int ads_done_dialog(ads_hdlg hdlg, int status);
int ads_done_positioned_dialog(ads_hdlg hdlg, int status, int* x, int* y);
int ads_term_dialog();
int ads_action_tile(ads_hdlg hdlg, const char* key, CLIENTFUNC tilefunc);
int ads_set_tile(ads_hdlg hdlg, const char* key, const char* value);
int ads_get_tile(ads_hdlg hdlg, const char* key, char* value, int maxlen);
int ads_mode_tile(ads_hdlg hdlg, const char* key, short mode);
int ads_get_attr_string(ads_hdlg hdlg, const char* key, const char* attr, char* value, int len);
int ads_client_data_tile(ads_hdlg hdlg, const char* key, void* clientdata);
int ads_dimensions_tile(ads_hdlg hdlg, const char* key, short* cx, short* cy);
int ads_start_image(ads_hdlg hdlg, const char* key);
// Image drawing after ads_start_image, in tile pixels from the top left:
// fill and slide take a corner, a width and a height; vector two end points.
int ads_fill_image(int x1, int y1, int x2, int y2, int color);
int ads_vector_image(int x1, int y1, int x2, int y2, int color);
int ads_slide_image(int x1, int y1, int x2, int y2, const char* slnam);
int ads_end_image();
// operation 1 changes items from index on, 2 appends, 3 starts a new list.
int ads_start_list(ads_hdlg hdlg, const char* key, short operation, short index);
int ads_add_list(const char* item);
int ads_end_list();
