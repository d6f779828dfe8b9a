// Group lists kept long and seldom read back (a block's contents that only
// an undo record holds) in a compact form: a tag takes a few bytes besides
// its text instead of a 32-byte Tag, and a list needs no vector of its own.
#pragma once

#include "host/dxf/tags.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

// One list as a string, and back.
std::string pack_tag_list(const dxf::TagList& list);
// The same written into room the caller holds: exactly packed_list_size
// bytes, made once for a list kept long. Answers the end of what it wrote.
std::size_t packed_list_size(const dxf::TagList& list);
char* pack_tag_list_into(const dxf::TagList& list, char* out);
// At least as many bytes as the list takes packed, told without working out
// each number's length: room to pack it into in one pass.
std::size_t packed_list_bound(const dxf::TagList& list);
dxf::TagList unpack_tag_list(std::string_view packed);
// The lists as one string.
std::string pack_tag_lists(const std::vector<dxf::TagList>& lists);
// The lists packed, equal tag for tag: code, value and where each was read.
std::vector<dxf::TagList> unpack_tag_lists(std::string_view packed);

}  // namespace host
