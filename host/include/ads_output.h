// Host API: console output: printf, prompt, alert, text screen, help.
#pragma once

#include "ads_types.h"

int ads_printf(const char* format, ...);
int ads_prompt(const char* str);
int ads_alert(const char* str);
int ads_textscr();
int ads_textpage();
int ads_graphscr();
int ads_help(const char* file, const char* topic, int command);
int ads_invoke(const resbuf* args, resbuf** result);
