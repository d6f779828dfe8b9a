// Host API: the file-backed registry.
#pragma once

#include "ads_types.h"
