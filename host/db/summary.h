// A short text summary of a drawing (version, entity counts by kind, layers,
// blocks) for `kvhost --list` and the LIST-style reports of the console.
#pragma once

#include "host/db/database.h"

#include <string>

namespace host {

// The DXF release name of an $ACADVER value ("AC1015" -> "R2000").
std::string release_name(std::string_view acadver);

std::string drawing_summary(const Database& db);

}  // namespace host
