// Host API: the command line (ads_command).
#pragma once

#include "ads_types.h"

// Runs host commands from typed arguments (type, value) ending with RTNONE
// (or 0): RTSTR tokens are taken whole and never split again.
int ads_command(int rtype, ...);
// The same from a list.
int ads_cmd(const resbuf* args);
