// Labels: font fallback per character, the glyph cache, wrapping and alignment.
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_layout.h"
#include "ui_fixture.h"

using namespace tp;
using uitest::UiFixture;

namespace {
const std::string& familyOf(const LaidGlyph& g) {
    static const std::string none;
    FontFace* f = FontFace::byId(g.faceId);
    return f ? f->family() : none;
}
TextSettings box(float w, bool wrap = false) {
    TextSettings s;
    s.pixelSize = 32;
    s.wrap = wrap;
    s.box = {0, 0, w, 400};
    return s;
}
}  // namespace

TEST(TextLayoutTest, CjkCharactersComeFromTheCjkFaceAndAreCached) {
    Font font(FontFaceRef::dejaVuSans(), Font::defaultFallbacks());
    ASSERT_EQ(font.faces().size(), 2u) << "fonts-dejavu-core and fonts-noto-cjk are needed";
    TextLayout l;
    layoutText(font, "Aé名", box(1000), l);
    ASSERT_EQ(l.glyphs.size(), 3u);
    EXPECT_EQ(familyOf(l.glyphs[0]), "DejaVu Sans");
    EXPECT_EQ(familyOf(l.glyphs[1]), "DejaVu Sans");
    EXPECT_EQ(familyOf(l.glyphs[2]), "Noto Sans CJK SC");
    ASSERT_NE(l.glyphs[2].page, nullptr);
    // Sized by em: an ideograph is about one em wide.
    EXPECT_NEAR(l.glyphs[2].advance, 32, 2);

    auto misses = GlyphAtlas::instance().stats().misses;
    auto version = l.glyphs[2].page->version;
    TextLayout again;
    layoutText(font, "名Aé", box(1000), again);
    EXPECT_EQ(GlyphAtlas::instance().stats().misses, misses);
    EXPECT_EQ(again.glyphs[0].page->version, version);  // nothing new rasterised
    EXPECT_FLOAT_EQ(again.glyphs[0].u0, l.glyphs[2].u0);

    // A character not seen before is rasterised once, into the atlas.
    layoutText(font, "鼎", box(1000), again);
    EXPECT_EQ(GlyphAtlas::instance().stats().misses, misses + 1);
}

TEST(TextLayoutTest, JapaneseFallbackListSwitchesTheFace) {
    Font font(FontFaceRef::dejaVuSans(), Font::defaultFallbacks());
    uint64_t v = font.version();
    font.setFallbackFonts(Font::japaneseFallbacks());
    EXPECT_NE(font.version(), v);
    TextLayout l;
    layoutText(font, "直", box(1000), l);
    EXPECT_EQ(familyOf(l.glyphs[0]), "Noto Sans CJK JP");
    // A face that does not exist is skipped with an error, not a crash.
    font.setFallbackFonts({{"/nonexistent/font.ttf", ""}, FontFaceRef::notoSansCjkSc()});
    layoutText(font, "直", box(1000), l);
    EXPECT_EQ(familyOf(l.glyphs[0]), "Noto Sans CJK SC");
}

TEST(TextLayoutTest, WrapsAtSpacesOrBetweenCjkCharactersAndAligns) {
    Font& font = *Font::defaultFont();
    TextLayout l;
    struct Case {
        const char* text;
        float width;
        int lines;
    };
    const Case cases[] = {
        {"one two three", 1000, 1},
        {"one two three", 110, 3},            // each word on its own line
        {"你将成为房主如果你离开了游戏", 100, 5},  // 14 ideographs, 3 per line
        {"Legs (forward)\nAbilities", 1000, 2},
    };
    for (const Case& c : cases) {
        layoutText(font, c.text, box(c.width, true), l);
        EXPECT_EQ(l.lineTops.size(), size_t(c.lines)) << c.text;
        for (float w : l.lineWidths) EXPECT_LE(w, c.width + 0.5f) << c.text;
    }
    // Centred and right-aligned text keeps its width.
    TextSettings s = box(400);
    s.hAlign = HAlign::Right;
    layoutText(font, "abc", s, l);
    EXPECT_NEAR(l.glyphs.back().penX + l.glyphs.back().advance, 400, 0.01f);
    s.hAlign = HAlign::Center;
    s.vAlign = VAlign::Middle;
    layoutText(font, "abc", s, l);
    EXPECT_NEAR(l.glyphs.front().penX, (400 - l.width) / 2, 0.01f);
    EXPECT_NEAR(l.lineTops[0], (400 - l.height) / 2, 0.01f);
}

TEST_F(UiFixture, LabelFollowsASharedFontsFallbackChange) {
    auto font = std::make_shared<Font>(FontFaceRef::dejaVuSans(), Font::defaultFallbacks());
    GameObject* c = canvas();
    GameObject* o = box(c, "Label", {0, 0, 800, 100});
    Text* t = o->addComponent<Text>();
    t->font = font;
    t->setText("设定");
    frame();
    EXPECT_EQ(familyOf(t->layout().glyphs[0]), "Noto Sans CJK SC");
    font->setFallbackFonts(Font::japaneseFallbacks());
    frame();
    EXPECT_EQ(familyOf(t->layout().glyphs[0]), "Noto Sans CJK JP");
    EXPECT_EQ(uiDrawList().commands.size(), 1u);
    EXPECT_EQ(uiDrawList().vertices.size(), 8u);
}
