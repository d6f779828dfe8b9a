// The drawing as a person would see it, in world coordinates: every visible
// entity turned into vectors and filled polygons with its shown colour.
// Curves become short chords; text shows as its box and, where its font can
// be shown, as the text itself (for pictures that can write text); block
// references and
// dimensions show the entities of their blocks; hatches show their
// boundaries and pattern lines (a solid fill as a filled area); polyface
// and polygon meshes and subdivision meshes show their edges; a
// multileader shows its leader lines, arrowheads and content; construction
// lines and rays stay lines without end until a view cuts them.
#pragma once

#include "host/db/database.h"
#include "host/screen/view_geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct WorldVector {
    Vec3 from;
    Vec3 to;
    int colour = 7;
    bool highlight = false;
    // The box of a text that is also given as a WorldText: a picture that
    // writes the text leaves its box out.
    bool text_box = false;
    // One side of a text's box, whether the text is shown or only its box:
    // a pick inside the box picks the text.
    bool text_area = false;
};

// How a text's lines stand on their anchor point.
enum class TextAnchor { Start, Middle, End };

// A text as it reads, on a frame in world coordinates: x_axis is one text
// height along the baseline times the width factor, y_axis one text height
// up, slanted by the obliquing angle (both turned, mirrored and scaled with
// the text). The first line's baseline runs through `origin`, which is its
// start, middle or end point by `anchor`; further lines follow
// `line_spacing` heights below.
struct WorldText {
    std::vector<std::string> lines;
    Vec3 origin;
    Vec3 x_axis{1, 0, 0};
    Vec3 y_axis{0, 1, 0};
    TextAnchor anchor = TextAnchor::Start;
    double line_spacing = 5.0 / 3.0;
    // Aligned and fitted text: the baseline's length in x_axis units (the
    // text is stretched to it); 0 for any other text.
    double fit_length = 0.0;
    std::string family = "sans-serif";  // a generic font family
    int colour = 7;
    bool highlight = false;
};

struct WorldFill {
    std::vector<Vec3> points;
    int colour = 7;
    bool highlight = false;
    // Further rings of the same area (holes, islands): with them the area
    // is filled by the even-odd rule.
    std::vector<std::vector<Vec3>> other_rings;
};

// A line without end (XLINE, both ways) or with one (RAY, from its base
// along its direction): the screen cuts it to the view it is shown in.
struct WorldRay {
    Vec3 base;
    Vec3 direction;
    bool both_ways = true;
    int colour = 7;
    bool highlight = false;
};

struct WorldPicture {
    std::vector<WorldVector> vectors;
    std::vector<WorldFill> fills;
    std::vector<WorldRay> rays;    // no part of a picture's extents
    std::vector<WorldText> texts;  // their boxes are among the vectors
};

// How one top-level entity is shown: hidden (undrawn) or highlighted.
struct EntityLook {
    bool hidden = false;
    bool highlight = false;
};
using EntityLookFn = std::function<EntityLook(ObjectId)>;

// The entities of model space (paper_space false) or paper space, erased
// ones and those on layers that are off or frozen left out.
// The parts of entities unchanged since the last picture of the same
// drawing are taken from it rather than drawn again.
WorldPicture draw_drawing(const Database& db, bool paper_space, const EntityLookFn& look = {});
// The same picture with every entity drawn again.
WorldPicture draw_drawing_afresh(const Database& db, bool paper_space, const EntityLookFn& look = {});
// One shown entity's part of a drawing's picture. A part taken as it was
// last drawn keeps its `version`; a part drawn again gets a new one, never
// given before in this process; 0 marks a part drawn for this picture only.
struct PicturePart {
    ObjectId id = 0;
    std::uint64_t version = 0;
    const WorldPicture* picture = nullptr;
};
// draw_drawing's picture part by part, in the drawing's order: putting the
// parts' vectors, fills, rays and texts one after another gives it. The
// parts stay valid until the next picture of the drawing is made.
void draw_drawing_parts(const Database& db, bool paper_space, const EntityLookFn& look,
                        const std::function<void(const PicturePart&)>& take);
// How many times draw_drawing (or draw_drawing_parts) has painted a drawing in this process (the
// host paints only when something looks at the screen; tests check it).
std::uint64_t drawings_painted();

// One entity (with its sub-entities and block contents) appended to `out`.
void draw_entity(const Database& db, ObjectId id, WorldPicture& out, bool highlight = false);

// What one entity's picture is drawn from: its own change, the drawing's
// settings (layers, styles, header) and the blocks it shows. A picture of
// the entity drawn alone stays as drawn while its stamp does.
struct PictureStamp {
    std::uint64_t changed_at = 0;
    std::uint64_t settings_at = 0;
    std::uint64_t blocks_at = 0;
    bool operator==(const PictureStamp&) const = default;
};
// The stamp the entity's picture stands on now; nullopt for an entity whose
// picture depends on other entities in ways the stamps do not follow
// (complex entities with their sub-entities, blocks nested too deep).
std::optional<PictureStamp> picture_stamp(const Database& db, ObjectId id);
// The blocks (by their BLOCK entities) whose changes move the entity's
// stamp: the block it shows and those shown inside it, each once; empty for
// an entity that shows none.
std::vector<ObjectId> picture_stamp_blocks(const Database& db, ObjectId id);

// Chords per full circle when curves are shown as vectors.
inline constexpr int kCircleSegments = 72;

}  // namespace host
