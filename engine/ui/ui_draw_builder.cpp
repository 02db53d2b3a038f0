/*
 * Builds the vertex, index and command arrays of a draw list. Shapes go through begin, which
 * extends the last command or opens a new one with the current clip, and then append their
 * vertices and indices. begin has to run before the indices are added, because it records the
 * current index count as the start of a new command.
 */
#include "engine/ui/ui_draw_builder.h"

#include <cmath>

namespace tp {

void UiDrawBuilder::setClip(const UiRect* clip) {
    if (!clip) {
        clipX_ = clipY_ = 0;
        // A width of -1 stands for no clip, which keeps it distinct from an empty clip of width 0.
        clipW_ = clipH_ = -1;
        return;
    }
    // Rounds outwards so that partly covered pixels stay visible: 10.4 to 20.2 becomes 10 with
    // width 11.
    clipX_ = int(std::floor(clip->x));
    clipY_ = int(std::floor(clip->y));
    clipW_ = std::max(0, int(std::ceil(clip->right())) - clipX_);
    clipH_ = std::max(0, int(std::ceil(clip->bottom())) - clipY_);
}

void UiDrawBuilder::begin(const UiTexture* tex, uint32_t indexCount) {
    auto& cmds = list_.commands;
    if (!cmds.empty()) {
        UiDrawCommand& c = cmds.back();
        // Compares with the last command alone. Merging into an earlier one would change the paint
        // order and break its contiguous index range.
        if (c.texture == tex && c.clipX == clipX_ && c.clipY == clipY_ && c.clipW == clipW_ && c.clipH == clipH_) {
            c.indexCount += indexCount;
            return;
        }
    }
    UiDrawCommand c;
    c.texture = tex;
    c.firstIndex = uint32_t(list_.indices.size());
    c.indexCount = indexCount;
    c.clipX = clipX_;
    c.clipY = clipY_;
    c.clipW = clipW_;
    c.clipH = clipH_;
    cmds.push_back(c);
}

void UiDrawBuilder::corners(UiRect r, float u0, float v0, float u1, float v1, uint32_t rgba, UiVertex out[4]) {
    out[0] = {r.x, r.y, u0, v0, rgba};
    out[1] = {r.right(), r.y, u1, v0, rgba};
    out[2] = {r.right(), r.bottom(), u1, v1, rgba};
    out[3] = {r.x, r.bottom(), u0, v1, rgba};
}

void UiDrawBuilder::quad(const UiTexture* tex, UiRect r, float u0, float v0, float u1, float v1, uint32_t rgba) {
    // The low byte of rgba is alpha, so empty or fully transparent quads add nothing.
    if (r.w <= 0 || r.h <= 0 || (rgba & 0xFF) == 0) return;
    UiVertex v[4];
    corners(r, u0, v0, u1, v1, rgba, v);
    quads(tex, v, 1);
}

void UiDrawBuilder::quads(const UiTexture* tex, const UiVertex* v, size_t quadCount) {
    if (quadCount == 0) return;
    begin(tex, uint32_t(quadCount * 6));
    // Index of the first new vertex, read before the insertion moves the end.
    uint32_t b = uint32_t(list_.vertices.size());
    list_.vertices.insert(list_.vertices.end(), v, v + quadCount * 4);
    size_t at = list_.indices.size();
    list_.indices.resize(at + quadCount * 6);
    uint32_t* out = list_.indices.data() + at;
    for (size_t q = 0; q < quadCount; ++q, b += 4, out += 6) {
        // Two triangles, 0-1-2 and 0-2-3, share the diagonal from top left to bottom right.
        out[0] = b;
        out[1] = b + 1;
        out[2] = b + 2;
        out[3] = b;
        out[4] = b + 2;
        out[5] = b + 3;
    }
}

void UiDrawBuilder::fan(const UiTexture* tex, const UiVertex* pts, int count) {
    if (count < 3) return;
    // A fan of n points has n - 2 triangles, so 5 points take 9 indices.
    begin(tex, uint32_t(count - 2) * 3);
    uint32_t b = uint32_t(list_.vertices.size());
    for (int i = 0; i < count; ++i) list_.vertices.push_back(pts[i]);
    for (int i = 1; i + 1 < count; ++i) {
        list_.indices.push_back(b);
        list_.indices.push_back(b + uint32_t(i));
        list_.indices.push_back(b + uint32_t(i + 1));
    }
}

}  // namespace tp
