/*
 * Rasterises glyphs on demand and packs them into alpha pages. A request is looked up under a key
 * of face, size and glyph index; on a miss the glyph is measured, given a free spot, drawn
 * straight into the page's pixels and recorded. Only the newest page takes new glyphs, and entries
 * stay cached for the life of the atlas.
 */
#include "engine/ui/glyph_atlas.h"

#include <stb/stb_truetype.h>

#include <cmath>

namespace tp {

GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas a;
    return a;
}

const UiTexture* GlyphAtlas::page(int index) const {
    return index >= 0 && size_t(index) < pages_.size() ? pages_[size_t(index)].tex.get() : nullptr;
}

// Tries the current shelf, then the next one down, then a new page. With shelfX at 500, a glyph 20
// wide needs 521 columns, so it moves to a new shelf below the tallest glyph of the old one.
bool GlyphAtlas::place(int w, int h, int& page, int& x, int& y) {
    constexpr int kPad = 1;  // keeps bilinear filtering from bleeding between glyphs
    if (w + kPad > kPageSize || h + kPad > kPageSize) return false;
    // The second attempt runs on the page just added, where any size that passed the check above
    // fits.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!pages_.empty()) {
            Page& p = pages_.back();
            if (p.shelfX + w + kPad > kPageSize) {  // next shelf
                p.shelfY += p.shelfH;
                p.shelfX = 0;
                p.shelfH = 0;
            }
            if (p.shelfY + h + kPad <= kPageSize) {
                page = int(pages_.size()) - 1;
                x = p.shelfX;
                y = p.shelfY;
                p.shelfX += w + kPad;
                p.shelfH = std::max(p.shelfH, h + kPad);
                return true;
            }
        }
        Page np;
        np.tex = std::make_unique<UiTexture>();
        np.tex->width = np.tex->height = kPageSize;
        np.tex->alphaOnly = true;
        np.tex->pixels.assign(size_t(kPageSize) * kPageSize, 0);
        np.tex->version = 1;
        pages_.push_back(std::move(np));
    }
    return false;
}

GlyphInfo GlyphAtlas::get(FontFace& face, int glyphIndex, int pixelSize) {
    // Face 1, size 16, glyph 5 gives 0x0001001000000005.
    uint64_t key = (uint64_t(uint32_t(face.id())) << 48) | (uint64_t(uint32_t(pixelSize) & 0xFFFF) << 32) |
                   uint32_t(glyphIndex);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        ++stats_.hits;
        return it->second;
    }
    ++stats_.misses;
    auto* info = static_cast<const stbtt_fontinfo*>(face.info());
    float scale = face.scaleForPixels(pixelSize);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, glyphIndex, &adv, &lsb);
    GlyphInfo g;
    g.advance = float(adv) * scale;
    g.faceId = face.id();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    int page = -1, px = 0, py = 0;
    if (w > 0 && h > 0 && place(w, h, page, px, py)) {
        UiTexture& tex = *pages_[size_t(page)].tex;
        stbtt_MakeGlyphBitmap(info, tex.pixels.data() + size_t(py) * kPageSize + size_t(px), w, h, kPageSize, scale,
                              scale, glyphIndex);
        ++tex.version;
        g.page = page;
        g.x0 = float(x0);
        g.y0 = float(y0);
        g.x1 = float(x1);
        g.y1 = float(y1);
        g.u0 = float(px) / kPageSize;
        g.v0 = float(py) / kPageSize;
        g.u1 = float(px + w) / kPageSize;
        g.v1 = float(py + h) / kPageSize;
    }
    // Glyphs without ink or too big for a page are cached too, with page -1 and their advance.
    glyphs_.emplace(key, g);
    stats_.glyphs = glyphs_.size();
    return g;
}

}  // namespace tp
