/*
 * Draws a label through two caches, one for the layout and one for its vertices. populate calls
 * layoutFor first, which advances layouts_ whenever it lays out again; the vertex cache compares
 * that counter, so a new layout also forces new quads. The finished quads then go to the draw
 * builder in runs, one per stretch of glyphs on the same page.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_draw_builder.h"

namespace tp {

// The layout pass records no hit for a graphic with this off, so a label does not take the pointer
// from the widget beneath it.
Text::Text() { raycastTarget = false; }

void Text::setText(std::string t) { text_ = std::move(t); }

Font& Text::fontRef() {
    if (!font) font = Font::defaultFont();
    return *font;
}

const TextLayout& Text::layoutFor(const UiRect& screen, float pixelsPerUnit) {
    Font& f = fontRef();
    TextSettings s;
    // Rounded to whole pixels and at least 1: size 32 at 1.5 pixels per unit gives 48.
    s.pixelSize = std::max(1, int(std::lround(fontSize * pixelsPerUnit)));
    s.hAlign = hAlign;
    s.vAlign = vAlign;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    s.box = screen;
    // The font's version is compared too, because a shared font can change while its pointer stays
    // the same.
    bool same = key_.valid && key_.font == &f && key_.fontVersion == f.version() && key_.text == text_ &&
                key_.s.pixelSize == s.pixelSize && key_.s.hAlign == s.hAlign && key_.s.vAlign == s.vAlign &&
                key_.s.wrap == s.wrap && key_.s.lineSpacing == s.lineSpacing && key_.s.box == s.box;
    if (!same) {
        layoutText(f, text_, s, layout_);
        key_ = {text_, &f, f.version(), s, true};
        ++layouts_;
    }
    // Recomputed on each call, outside the key, because keepInView can move while the text stays
    // the same.
    layout_.scrollX = 0;
    if (keepInView >= 0 && !wrap && layout_.width > screen.w) {
        float x = layout_.unscrolledCaret(size_t(keepInView)).x;
        // Shifts left just enough to keep the caret 2 pixels inside the right edge: right edge 200
        // and caret 260 give -62. A caret already inside gives 0.
        layout_.scrollX = std::min(0.0f, screen.right() - 2 - x);
    }
    return layout_;
}

void Text::buildQuads(uint32_t rgba) {
    corners_.clear();
    runs_.clear();
    const TextLayout& l = layout_;
    for (const LaidGlyph& g : l.glyphs) {
        UiRect r{g.x0 + l.scrollX, g.y0, g.x1 - g.x0, g.y1 - g.y0};
        if (!g.page || r.w <= 0 || r.h <= 0) continue;
        // Starts a run when the page changes, so pages A A B A make three runs and the glyph order
        // is kept.
        if (runs_.empty() || runs_.back().page != g.page)
            runs_.push_back({g.page, uint32_t(corners_.size() / 4), 0});
        ++runs_.back().quadCount;
        corners_.resize(corners_.size() + 4);
        UiDrawBuilder::corners(r, g.u0, g.v0, g.u1, g.v1, rgba, &corners_[corners_.size() - 4]);
    }
    quadKey_ = {layouts_, rgba, l.scrollX, true};
    ++quadBuilds_;
}

void Text::populate(UiDrawBuilder& out, const UiRect& screen, UiColor mul, float pixelsPerUnit) {
    const TextLayout& l = layoutFor(screen, pixelsPerUnit);
    uint32_t rgba = (color * mul).rgba();
    // Tested after the layout, so layout() is up to date for an invisible label as well.
    if ((rgba & 0xFF) == 0) return;  // fully transparent
    if (!quadKey_.valid || quadKey_.layout != layouts_ || quadKey_.rgba != rgba || quadKey_.scrollX != l.scrollX)
        buildQuads(rgba);
    for (const QuadRun& run : runs_) out.quads(run.page, &corners_[size_t(run.firstQuad) * 4], run.quadCount);
}

void Text::reflect(TypeBuilder<Text>& t) {
    t.property<std::string>("text", [](const Text& x) { return x.text(); },
                            [](Text& x, std::string s) { x.setText(std::move(s)); })
        .field("fontSize", &Text::fontSize)
        .field("wrap", &Text::wrap)
        .property<Vec3>("color", [](const Text& x) { return Vec3{x.color.r, x.color.g, x.color.b}; },
                        [](Text& x, Vec3 v) { x.color = {v.x, v.y, v.z, x.color.a}; })
        .property<float>("alpha", [](const Text& x) { return x.color.a; }, [](Text& x, float a) { x.color.a = a; });
}

}  // namespace tp
