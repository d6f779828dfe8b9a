// Puts a rendered dimension picture into the drawing: the block made or
// emptied, the new entities added to it, group 2 and group 42 set.
#include "host/dimensions/dimension_update.h"

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/dimensions/dimension_block.h"
#include "host/dxf/tag_list.h"
#include "host/geom/vec3.h"

namespace host {

namespace {

// What the picture is drawn from. A dimension drawn as the drawing is read
// has its text where the drawing's group 11 says (its author's program put
// it there): the picture is drawn as for text the user placed. A group 11
// at the origin is taken for one a program left unset.
// Gives tags itself, or a changed copy made in drawn.
const dxf::TagList& as_drawn(const dxf::TagList& tags, const RegenerateOptions& options, dxf::TagList& drawn) {
    if (!options.keep_text_point || !dxf::has_tag(tags, 11)) return tags;
    const Vec3 text = dxf::point_or(tags, 11);
    if (!text.finite() || text == Vec3{0.0, 0.0, 0.0}) return tags;
    drawn = tags;
    dxf::set_first_value(drawn, 70, std::to_string(dxf::int_or(tags, 70) | 128));
    return drawn;
}

// How many numbers a shape of each kind keeps: its points, then its values.
constexpr std::size_t point_count(PictureShape::Kind kind) {
    switch (kind) {
        case PictureShape::Kind::Solid: return 4;
        case PictureShape::Kind::Line:
        case PictureShape::Kind::MText: return 2;
        default: return 1;
    }
}
constexpr std::size_t value_count(PictureShape::Kind kind) {
    switch (kind) {
        case PictureShape::Kind::Arc: return 3;
        case PictureShape::Kind::Insert:
        case PictureShape::Kind::Text: return 2;
        case PictureShape::Kind::MText: return 1;
        default: return 0;
    }
}
constexpr bool has_text(PictureShape::Kind kind) {
    return kind == PictureShape::Kind::Insert || kind == PictureShape::Kind::Text || kind == PictureShape::Kind::MText;
}

// A picture waiting for its block: written as group lists only once the
// block is put in, so that a picture drawn over before then is never
// written. It waits (and a picture drawn over waits in the undo record)
// as its numbers in a row, without the room each shape keeps for any kind.
class PictureContents final : public LaterContents {
public:
    explicit PictureContents(const std::vector<PictureShape>& shapes) {
        std::size_t numbers = 0;
        for (const PictureShape& shape : shapes) numbers += 3 * point_count(shape.kind) + value_count(shape.kind);
        numbers_.reserve(numbers);
        heads_.reserve(shapes.size());
        for (const PictureShape& shape : shapes) {
            heads_.push_back({shape.kind, shape.colour});
            for (std::size_t i = 0; i < point_count(shape.kind); ++i) {
                const Vec3& p = shape.points[i];
                numbers_.insert(numbers_.end(), {p.x, p.y, p.z});
            }
            for (std::size_t i = 0; i < value_count(shape.kind); ++i) numbers_.push_back(shape.values[i]);
            if (has_text(shape.kind)) texts_.push_back(shape.text);
        }
    }
    std::size_t size() const override { return heads_.size(); }
    std::string_view type(std::size_t i) const override { return shape_type(heads_[i].kind); }
    std::vector<dxf::TagList> group_lists() const override {
        std::vector<dxf::TagList> out;
        out.reserve(heads_.size());
        each_shape([&out](const PictureShape& shape) { out.push_back(shape_groups(shape)); });
        return out;
    }
    // The shapes again, in their order.
    void each_shape(const std::function<void(const PictureShape&)>& take) const {
        std::size_t number = 0, text = 0;
        PictureShape shape;
        for (const Head& head : heads_) {
            shape.kind = head.kind;
            shape.colour = head.colour;
            shape.points = {};
            shape.values = {};
            for (std::size_t i = 0; i < point_count(head.kind); ++i, number += 3)
                shape.points[i] = Vec3{numbers_[number], numbers_[number + 1], numbers_[number + 2]};
            for (std::size_t i = 0; i < value_count(head.kind); ++i) shape.values[i] = numbers_[number++];
            if (has_text(head.kind))
                shape.text = texts_[text++];
            else
                shape.text.clear();
            take(shape);
        }
    }

private:
    struct Head {
        PictureShape::Kind kind;
        int colour;
    };
    std::vector<Head> heads_;
    std::vector<double> numbers_;
    std::vector<std::string> texts_;
};

}  // namespace

bool waiting_picture_shapes(const Database& db, ObjectId begin, const std::function<void(const PictureShape&)>& take) {
    // Held while the shapes are handed on: what `take` does may put in
    // other blocks' contents.
    const std::shared_ptr<const LaterContents> later = db.waiting_later(begin);
    const auto* picture = dynamic_cast<const PictureContents*>(later.get());
    if (picture == nullptr) return false;
    picture->each_shape(take);
    return true;
}

namespace {

// format_double of a number the picture sets in the dimension's groups. A
// dimension is often updated again at once (its variables restored, then
// its colours set): its measurement and text point come again, and the
// text of the last few numbers is kept for them.
const std::string& number_text(double value) {
    struct Kept {
        std::uint64_t bits = 0;
        std::string text;
    };
    static std::array<Kept, 4> kept;
    static std::size_t next = 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (const Kept& k : kept)
        if (!k.text.empty() && k.bits == bits) return k.text;
    Kept& made = kept[next];
    next = (next + 1) % kept.size();
    made.bits = bits;
    made.text = dxf::format_double(value);
    return made.text;
}

// Draws a dimension from its groups `tags` into its block (a new "*D"
// block when it has none) and sets in `tags` what the picture changes;
// false, with `tags` as they were, when the block cannot be made.
bool draw_into_block(Database& db, dxf::TagList& tags, const RegenerateOptions& options) {
    dxf::TagList drawn;
    DimensionShapes picture = draw_dimension(as_drawn(tags, options, drawn), dimension_variables(db, tags), db.r12());

    std::string name = dxf::first_value(tags, 2).value_or("");
    ObjectId begin = name.empty() || options.new_block ? 0 : db.block_begin_named(name);
    if (begin == 0) {
        name = db.unique_anonymous_name("*D");
        // Flag 1: an anonymous block.
        begin =
            db.add_block({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, name}});
        if (begin == 0) return false;
    }
    // The block is filled when it is next drawn, read or saved: a
    // dimension updated again before then is drawn into it once.
    if (!db.replace_block_contents_later(begin, std::make_shared<PictureContents>(picture.shapes))) return false;

    dxf::set_first_value(tags, 2, name);
    // Bit 32: the dimension is shown by a block of its own. Drawings of
    // release 13 and later carry it on every dimension with a block, and a
    // reader takes a dimension without it for one drawn the release-12 way
    // (plain text lines); the multiline text drawn here is not.
    // A type the format does not know (bit 64 is for ordinates only) is
    // left as it stands.
    if (!db.r12() && dxf::has_tag(tags, 70)) {
        const std::int64_t type = dxf::int_or(tags, 70);
        const bool known = (type & 64) == 0 || (type & 7) == 6;
        if (known && (type & 32) == 0) dxf::set_first_value(tags, 70, std::to_string(type | 32));
    }
    // The picture is drawn where the definition points are, so the block
    // goes in unshifted (a moved dimension had its group 12 moved too).
    if (dxf::has_tag(tags, 12) && !(dxf::point_or(tags, 12) == Vec3{0.0, 0.0, 0.0})) {
        for (int code : {12, 22, 32}) dxf::set_first_value(tags, code, "0.0");
    }
    if (picture.measurement) dxf::set_first_value(tags, 42, number_text(*picture.measurement));
    // Group 11 says where the text stands, unless the user placed it (bit 128).
    if (picture.text_point && !options.keep_text_point && dxf::has_tag(tags, 11) &&
        (dxf::int_or(tags, 70) & 128) == 0) {
        dxf::set_first_value(tags, 11, number_text(picture.text_point->x));
        dxf::set_first_value(tags, 21, number_text(picture.text_point->y));
        if (dxf::has_tag(tags, 31)) dxf::set_first_value(tags, 31, number_text(picture.text_point->z));
    }
    return true;
}

}  // namespace

bool regenerate_dimension(Database& db, ObjectId dim, RegenerateOptions options) {
    if (!db.valid(dim) || db.type(dim) != "DIMENSION") return false;
    dxf::TagList tags = db.tags(dim);
    if (!draw_into_block(db, tags, options)) return false;
    if (tags != db.tags(dim)) db.update_entity(dim, std::move(tags));
    return true;
}

bool regenerate_dimension_as(Database& db, ObjectId dim, dxf::TagList& tags, RegenerateOptions options) {
    if (!db.valid(dim) || db.type(dim) != "DIMENSION" || !draw_into_block(db, tags, options)) return false;
    db.update_entity(dim, std::move(tags));
    return true;
}

}  // namespace host
