/*
 * Converts text into positioned glyphs in two passes over one output structure. The first pass
 * places pens relative to each line's start, chooses the line breaks and measures widths; the
 * second can then align whole lines in the box and shift the glyphs to screen pixels. Glyph
 * entries stay in text order, which lets the caret functions find a position by index. The
 * output's vectors are cleared and refilled on each call, so the caller can reuse one object.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/ui/glyph_atlas.h"
#include "engine/ui/utf8.h"

namespace tp {

UiVec2 TextLayout::caretPosition(size_t index) const {
    UiVec2 p = unscrolledCaret(index);
    return {p.x + scrollX, p.y};
}

UiVec2 TextLayout::unscrolledCaret(size_t index) const {
    if (lineTops.empty()) return {};
    if (index < glyphs.size()) {
        const LaidGlyph& g = glyphs[index];
        return {g.penX, lineTops[size_t(g.line)]};
    }
    // Without glyphs the caret stands at the start of the first line, where alignment put it.
    if (glyphs.empty()) return {lineLefts.empty() ? 0 : lineLefts[0], lineTops[0]};
    const LaidGlyph& g = glyphs.back();
    // After a final line break the caret belongs at the start of the next line, not at the end of
    // the line that the break closed.
    if (g.codepoint == '\n' && size_t(g.line + 1) < lineTops.size())
        return {lineLefts[size_t(g.line + 1)], lineTops[size_t(g.line + 1)]};
    return {g.penX + g.advance, lineTops[size_t(g.line)]};
}

void layoutText(Font& font, std::string_view text, const TextSettings& s, TextLayout& out) {
    out.glyphs.clear();
    out.scrollX = 0;
    out.lineTops.clear();
    out.lineLefts.clear();
    const int px = s.pixelSize;
    const float maxW = s.box.w;
    GlyphAtlas& atlas = GlyphAtlas::instance();

    // Pass 1: pens relative to the line start, line numbers, line widths.
    std::vector<float>& widths = out.lineWidths;
    widths.clear();
    int line = 0;
    size_t lineStart = 0, lastBreak = 0;
    float pen = 0;
    auto visibleWidth = [&](size_t from, size_t to) {
        float w = 0;
        for (size_t k = from; k < to; ++k) {
            const LaidGlyph& g = out.glyphs[k];
            // Spaces do not extend the width, so trailing ones do not shift centred or
            // right-aligned lines. Inner spaces still count through the pen of the glyph after
            // them.
            if (g.codepoint != ' ' && g.codepoint != '\n') w = std::max(w, g.penX + g.advance);
        }
        return w;
    };
    auto endLine = [&](size_t next) {
        widths.push_back(visibleWidth(lineStart, next));
        ++line;
        lineStart = lastBreak = next;
    };

    for (size_t i = 0; i < text.size();) {
        uint32_t cp = utf8::next(text, i);
        if (cp == '\t') cp = ' ';
        LaidGlyph lg;
        lg.codepoint = cp;
        if (cp == '\r') continue;
        if (cp == '\n') {
            // The break keeps an entry with no advance, so a caret index can point at it.
            lg.penX = pen;
            lg.line = line;
            out.glyphs.push_back(lg);
            endLine(out.glyphs.size());
            pen = 0;
            continue;
        }
        const GlyphInfo& g = font.glyph(cp, px);
        lg.advance = g.advance;
        lg.faceId = g.faceId;
        if (g.page >= 0) {
            lg.page = atlas.page(g.page);
            lg.x0 = g.x0;
            lg.y0 = g.y0;
            lg.x1 = g.x1;
            lg.y1 = g.y1;
            lg.u0 = g.u0;
            lg.v0 = g.v0;
            lg.u1 = g.u1;
            lg.v1 = g.v1;
        }
        size_t idx = out.glyphs.size();
        bool cjk = utf8::breaksAnywhere(cp);
        if (cjk && idx > lineStart) lastBreak = idx;  // may break before it
        // A space never starts a wrap; it may hang over the edge. The first glyph of a line is
        // placed however wide it is, so no line ends up empty. The 0.01 absorbs float rounding.
        if (s.wrap && cp != ' ' && idx > lineStart && pen + lg.advance > maxW + 0.01f) {
            // Breaks at the last opportunity on this line, or before the current character when a
            // single word fills it. With glyphs 10 wide and a box of 50, "aaa bbb" overflows at
            // the second b: the first b, at pen 40, moves to 0 on the next line and the pen goes
            // from 50 to 10.
            size_t at = lastBreak > lineStart ? lastBreak : idx;
            endLine(at);
            float shift = at < idx ? out.glyphs[at].penX : pen;
            for (size_t k = at; k < idx; ++k) {
                out.glyphs[k].penX -= shift;
                out.glyphs[k].line = line;
            }
            pen -= shift;
        }
        lg.penX = pen;
        lg.line = line;
        pen += lg.advance;
        out.glyphs.push_back(lg);
        if (cp == ' ' || cjk) lastBreak = out.glyphs.size();  // may break after it
    }
    // Closes the last line even for empty text, so there is at least one line and lineTops[0]
    // exists.
    widths.push_back(visibleWidth(lineStart, out.glyphs.size()));

    // Pass 2: alignment in the box.
    const int lines = int(widths.size());
    out.lineHeight = font.lineHeight(px) * s.lineSpacing;
    const float ascent = font.ascent(px);
    // Line spacing applies between lines but not to the first: height 40, spacing 1.5 and three
    // lines give 40 + 2 * 60 = 160.
    float total = font.lineHeight(px) + out.lineHeight * float(lines - 1);
    float top = s.box.y;
    if (s.vAlign == VAlign::Middle) top += (s.box.h - total) * 0.5f;
    else if (s.vAlign == VAlign::Bottom) top += s.box.h - total;
    out.width = 0;
    for (int l = 0; l < lines; ++l) {
        float w = widths[size_t(l)];
        out.width = std::max(out.width, w);
        float left = s.box.x;
        if (s.hAlign == HAlign::Center) left += (s.box.w - w) * 0.5f;
        else if (s.hAlign == HAlign::Right) left += s.box.w - w;
        out.lineLefts.push_back(left);
        out.lineTops.push_back(top + out.lineHeight * float(l));
    }
    out.height = total;
    for (LaidGlyph& g : out.glyphs) {
        float left = out.lineLefts[size_t(g.line)];
        float base = out.lineTops[size_t(g.line)] + ascent;
        // The pen must become absolute first, since the box edges below are offsets from it.
        g.penX += left;
        g.x0 += g.penX;
        g.x1 += g.penX;
        g.y0 += base;
        g.y1 += base;
    }
}

}  // namespace tp
