#pragma once
// The process-wide glyph cache: glyph bitmaps packed into alpha pages of
// 512 x 512 pixels on first use, shelf by shelf. Pages never move or shrink,
// so draw commands may point at them for the whole run.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/ui_draw_list.h"
#include "engine/ui/font.h"

namespace tp {

class GlyphAtlas {
public:
    static GlyphAtlas& instance();

    // Small enough that a label or two costs little (a page is kept on the CPU
    // and again on the GPU), large enough for hundreds of CJK glyphs.
    static constexpr int kPageSize = 512;

    // Rasterises (once) glyph `glyphIndex` of `face` at `pixelSize`.
    GlyphInfo get(FontFace& face, int glyphIndex, int pixelSize);

    const UiTexture* page(int index) const;
    int pageCount() const { return int(pages_.size()); }

    struct Stats {
        uint64_t hits = 0, misses = 0;  // bitmap look-ups answered from / added to the cache
        size_t glyphs = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    struct Page {
        std::unique_ptr<UiTexture> tex;
        int shelfX = 0, shelfY = 0, shelfH = 0;
    };
    bool place(int w, int h, int& page, int& x, int& y);

    std::vector<Page> pages_;
    std::unordered_map<uint64_t, GlyphInfo> glyphs_;
    Stats stats_;
};

}  // namespace tp
