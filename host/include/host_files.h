// Host API: Windows-style paths and file operations, findfile.
#pragma once

#include "ads_types.h"
