#pragma once
// A text label. The font is shared (by default the interface font), so
// switching its fallback list relays every label that uses it. A label keeps
// its layout and its glyph quads while its text, font, size, colour, box and
// layout settings stay the same, so an unchanged label only copies them into
// the frame's draw list.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace tp {

class Text : public Graphic {
public:
    Text();

    const std::string& text() const { return text_; }
    void setText(std::string t);
    std::shared_ptr<Font> font;  // null: Font::defaultFont()
    float fontSize = 32;         // em size in canvas units
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = true;
    float lineSpacing = 1;
    // A character index kept inside the box horizontally by scrolling the
    // unwrapped text (an edited field's caret); -1: none, the text starts at the box.
    int keepInView = -1;

    void populate(UiDrawBuilder& out, const UiRect& screen, UiColor mul, float pixelsPerUnit) override;

    // The layout of the last populate() (or of an explicit layout call).
    const TextLayout& layout() const { return layout_; }
    // Lays the text out for a screen box now (cached while nothing changed).
    const TextLayout& layoutFor(const UiRect& screen, float pixelsPerUnit);
    Font& fontRef();

    // How often this label was laid out and its quads rebuilt (both stay put
    // while nothing changes).
    uint64_t layoutCount() const { return layouts_; }
    uint64_t quadBuildCount() const { return quadBuilds_; }

    static void reflect(TypeBuilder<Text>& t);

private:
    std::string text_;
    TextLayout layout_;
    // What the cached layout was made from.
    struct Key {
        std::string text;
        const Font* font = nullptr;
        uint64_t fontVersion = 0;
        TextSettings s;
        bool valid = false;
    } key_;

    void buildQuads(uint32_t rgba);
    // The glyph quads of the current layout, as runs of consecutive quads on one atlas page.
    struct QuadRun {
        const UiTexture* page;
        uint32_t firstQuad, quadCount;
    };
    std::vector<UiVertex> corners_;
    std::vector<QuadRun> runs_;
    struct QuadKey {
        uint64_t layout = 0;
        uint32_t rgba = 0;
        float scrollX = 0;
        bool valid = false;
    } quadKey_;
    uint64_t layouts_ = 0, quadBuilds_ = 0;
};

}  // namespace tp
