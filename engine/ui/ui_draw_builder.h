#pragma once
// Appends quads and triangles to a draw list, merging consecutive ones that
// share a texture and a clip rectangle into one command.

#include "engine/core/ui_draw_list.h"
#include "engine/ui/ui_types.h"

namespace tp {

class UiDrawBuilder {
public:
    explicit UiDrawBuilder(UiDrawList& list) : list_(list) {}

    void setClip(const UiRect* clip);  // null: none
    void quad(const UiTexture* tex, UiRect r, float u0, float v0, float u1, float v1, uint32_t rgba);
    void solid(UiRect r, uint32_t rgba) { quad(nullptr, r, 0, 0, 1, 1, rgba); }
    // Appends quads made earlier (four corners each, in quad()'s order) in one go.
    void quads(const UiTexture* tex, const UiVertex* corners, size_t quadCount);
    // The four corners quad() would append, without appending them.
    static void corners(UiRect r, float u0, float v0, float u1, float v1, uint32_t rgba, UiVertex out[4]);
    // A convex polygon as a fan around its first point.
    void fan(const UiTexture* tex, const UiVertex* pts, int count);
    UiDrawList& list() { return list_; }

private:
    void begin(const UiTexture* tex, uint32_t indexCount);
    UiDrawList& list_;
    int clipX_ = 0, clipY_ = 0, clipW_ = -1, clipH_ = -1;
};

}  // namespace tp
