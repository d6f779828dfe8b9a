// Host API: screen: grdraw, grvecs, redraw, vports, slides.
#pragma once

#include "ads_types.h"

int ads_grdraw(const ads_point from, const ads_point to, int color, int hl);
int ads_grvecs(const resbuf* vlist, ads_matrix mat);
int ads_redraw(const ads_name ent, int mode);
int ads_vports(resbuf** vlist);
