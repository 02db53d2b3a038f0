#pragma once
// Places the characters of a label in screen pixels: font fallback per
// character, line breaks at '\n', optional wrapping (at spaces, or between any
// two CJK characters) and alignment inside a box.

#include <string_view>
#include <vector>

#include "engine/core/ui_draw_list.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_types.h"

namespace tp {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextSettings {
    int pixelSize = 32;  // em size
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = false;
    float lineSpacing = 1;
    UiRect box;  // pixels
};

struct LaidGlyph {
    const UiTexture* page = nullptr;  // null: no ink (space, line break)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float penX = 0, advance = 0;  // where the glyph starts and how far it moves the pen
    int line = 0;
    int faceId = -1;
    uint32_t codepoint = 0;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;  // one per character of the text, in order
    std::vector<float> lineTops;    // pixels
    std::vector<float> lineLefts;   // where each line starts, after alignment
    std::vector<float> lineWidths;
    float lineHeight = 0;
    float width = 0, height = 0;    // extent of the text
    // Horizontal shift of everything laid out (a one-line field scrolling to its caret).
    float scrollX = 0;
    // Where a caret before character `index` (0..glyphs.size()) stands.
    UiVec2 caretPosition(size_t index) const;
    UiVec2 unscrolledCaret(size_t index) const;
};

void layoutText(Font& font, std::string_view utf8, const TextSettings& s, TextLayout& out);

}  // namespace tp
