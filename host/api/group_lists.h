// Conversion between the database's group lists (tags as text) and the
// result-buffer lists of the ADS-style API: points joined into one item,
// pointer groups turned into entity names, and back, keeping the file's own
// text for every value that did not change.
#pragma once

#include "ads_types.h"
#include "host/api/entity_defaults.h"
#include "host/db/database.h"

#include <string>
#include <vector>

namespace host {

// Appends items to a list under construction.
class ListBuilder {
public:
    ListBuilder() = default;
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;
    ~ListBuilder();
    resbuf* add(int type);  // a zeroed item appended to the list
    void add_string(int type, std::string_view s);
    void add_name(int type, const std::int32_t name[2]);
    // Appends the groups tags[begin, end) as items; the angles an entity of
    // entity_type keeps in degrees become radians.
    void add_tags(Database& db, const dxf::TagList& tags, std::size_t begin, std::size_t end,
                  std::string_view entity_type = {});
    // The same for every group of a view of a list.
    void add_tags(Database& db, const TagView& tags, std::string_view entity_type = {});
    // The same for an entity whose kind was found already (null: none).
    void add_tags(Database& db, const TagView& tags, const EntityKind* kind);
    resbuf* release();  // hands the list to the caller
private:
    resbuf* head_ = nullptr;
    resbuf* tail_ = nullptr;
};

// Angles kept in degrees by the drawing travel in lists as radians. A value
// a list hands back within two units in the last place of the radians read
// is the same angle: turning radians into degrees and back may move the
// last bit.
double list_radians(double degrees);
bool same_angle(double degrees, double radians);
// The drawing's text for an angle given in radians: the shortest decimal
// degrees that read back as the same angle; empty when out of range.
std::string degrees_text(double radians);

// Index of the first extended-data group (1001), or tags.size().
std::size_t xdata_start(const dxf::TagList& tags);

// The extended data of a group list, per application, in file order.
struct AppData {
    std::string app;
    dxf::TagList tags;  // "1001 app" first
};
std::vector<AppData> split_xdata(const dxf::TagList& tags);

struct ConvertedList {
    dxf::TagList body;           // "0 TYPE" first when the list had one
    bool has_xdata = false;      // the list had a -3 item
    std::vector<AppData> xdata;  // the applications after -3
};

// Turns a result-buffer list into groups. original (may be null): the list
// being modified, whose text is kept for values that are equal. type: the
// entity type when the list has no group 0. False with a message for an
// invalid list.
bool list_to_tags(Database& db, const resbuf* list, const dxf::TagList* original, const std::string& type,
                  ConvertedList& out, std::string& error);

}  // namespace host
