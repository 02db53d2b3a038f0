#include "engine/ui/ui_draw_builder.h"

#include <cmath>

namespace tp {

void UiDrawBuilder::setClip(const UiRect* clip) {
    if (!clip) {
        clipX_ = clipY_ = 0;
        clipW_ = clipH_ = -1;
        return;
    }
    clipX_ = int(std::floor(clip->x));
    clipY_ = int(std::floor(clip->y));
    clipW_ = std::max(0, int(std::ceil(clip->right())) - clipX_);
    clipH_ = std::max(0, int(std::ceil(clip->bottom())) - clipY_);
}

void UiDrawBuilder::begin(const UiTexture* tex, uint32_t indexCount) {
    auto& cmds = list_.commands;
    if (!cmds.empty()) {
        UiDrawCommand& c = cmds.back();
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

void UiDrawBuilder::quad(const UiTexture* tex, UiRect r, float u0, float v0, float u1, float v1, uint32_t rgba) {
    if (r.w <= 0 || r.h <= 0 || (rgba & 0xFF) == 0) return;
    begin(tex, 6);
    uint32_t b = uint32_t(list_.vertices.size());
    list_.vertices.push_back({r.x, r.y, u0, v0, rgba});
    list_.vertices.push_back({r.right(), r.y, u1, v0, rgba});
    list_.vertices.push_back({r.right(), r.bottom(), u1, v1, rgba});
    list_.vertices.push_back({r.x, r.bottom(), u0, v1, rgba});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(b + i);
}

void UiDrawBuilder::fan(const UiTexture* tex, const UiVertex* pts, int count) {
    if (count < 3) return;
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
