// Host API: number and unit formats, coordinate transformation, textbox.
#pragma once

#include "ads_types.h"

int ads_rtos(ads_real val, int unit, int prec, char* str);  // str holds at least 64 bytes
int ads_angtos(ads_real v, int unit, int prec, char* str);  // str holds at least 64 bytes
int ads_distof(const char* str, int unit, ads_real* v);
int ads_angtof(const char* str, int unit, ads_real* v);
int ads_trans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result);
int ads_textbox(const resbuf* args, ads_point pt1, ads_point pt2);
