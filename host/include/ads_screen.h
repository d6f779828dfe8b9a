// Host API: screen: grdraw, grvecs, redraw, vports, slides.
#pragma once

#include "ads_types.h"

// A temporary vector in the current viewport, points in the current UCS; it
// stays until that viewport is redrawn. color is a colour number (-1 the
// inverted ink); hl non-zero draws it highlighted (dashed).
int ads_grdraw(const ads_point from, const ads_point to, int color, int hl);
// Temporary vectors from a list: an RTSHORT sets the colour of the vectors
// after it (below -1: highlighted, in its absolute value), then RTPOINT or
// RT3DPOINT pairs. mat, when not null, transforms every point first. A
// malformed list (odd point count, other item types) draws nothing: RTERROR.
int ads_grvecs(const resbuf* vlist, ads_matrix mat);
// With a null name: redraws the current viewport (its temporary vectors go,
// undrawn entities come back, highlights stay). With an entity: mode 1
// draw, 2 undraw, 3 highlight, 4 unhighlight; other modes RTERROR.
int ads_redraw(const ads_name ent, int mode);
// The viewports of the active space, the current one first: per viewport an
// RTSHORT id and two RTPOINTs, its lower-left and upper-right corners.
int ads_vports(resbuf** vlist);
