// The host's programming interface, as a module sees it. A module includes
// this header only; it never includes a host source header.
#pragma once

#include "ads_types.h"

#include "ads_command.h"
#include "ads_dialogs.h"
#include "ads_entities.h"
#include "ads_functions.h"
#include "ads_input.h"
#include "ads_output.h"
#include "ads_screen.h"
#include "ads_select.h"
#include "ads_sysvars.h"
#include "ads_units.h"
#include "host_files.h"
#include "host_registry.h"
