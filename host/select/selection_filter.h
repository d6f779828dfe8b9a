// Filter lists of ads_ssget: which entities a selection keeps, judged on the
// entity's group list (type, layer, colour and any other group), with the
// host's wildcard patterns and the -4 grouping operators.
#pragma once

#include "host/dxf/tags.h"

#include <string>
#include <string_view>

struct resbuf;

namespace host {

// Wildcard match as command-line filters use it: "," separates
// alternatives, "~" first negates, "*", "?", "#" (digit), "@" (letter),
// "." (neither), "[...]" and "[~...]" classes, "`" quotes the next character.
// Letters compare without case.
bool wildcard_match(std::string_view text, std::string_view pattern);

// True when the entity's groups pass the filter list (nullptr passes all).
// A malformed list (unbalanced -4 groups, unknown operator) sets `ok` false.
bool filter_accepts(const resbuf* filter, const dxf::TagList& entity, bool* ok = nullptr);
// Checks a filter list's shape without an entity; `why` says what is wrong.
bool filter_valid(const resbuf* filter, std::string* why = nullptr);

// How deep -4 groups may nest.
constexpr int kMaxFilterNesting = 256;

}  // namespace host
