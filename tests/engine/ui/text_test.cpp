// Labels: font files and their faces, font fallback per character, the glyph
// cache, wrapping and alignment, and the quads an unchanged label keeps.
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_layout.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

using namespace tp;
using uitest::UiFixture;

namespace {
const std::string& familyOf(const LaidGlyph& g) {
    // The function returns a reference, so the empty name for an unknown face has to outlive the
    // call; a static string does.
    static const std::string none;
    FontFace* f = FontFace::byId(g.faceId);
    return f ? f->family() : none;
}
// The pixel size of 32 and the height of 400 are fixed here, and the expected widths, line counts
// and positions in the tests below are worked out from them.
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
    // With either font package absent the list would be shorter and the family checks below would
    // mean nothing, so the test stops here.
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

    // Both numbers are read after the first layout. The second one uses the same three characters
    // in another order, so it must add no miss and leave the glyph page at the same version.
    auto misses = GlyphAtlas::instance().stats().misses;
    auto version = l.glyphs[2].page->version;
    TextLayout again;
    layoutText(font, "名Aé", box(1000), again);
    EXPECT_EQ(GlyphAtlas::instance().stats().misses, misses);
    EXPECT_EQ(again.glyphs[0].page->version, version);  // nothing new rasterised
    // The ideograph is now first instead of third, yet it keeps its place in the atlas.
    EXPECT_FLOAT_EQ(again.glyphs[0].u0, l.glyphs[2].u0);

    // A character not seen before is rasterised once, into the atlas.
    layoutText(font, "鼎", box(1000), again);
    // The atlas is a single shared instance, so this count needs a character that no earlier test
    // in the same process has laid out.
    EXPECT_EQ(GlyphAtlas::instance().stats().misses, misses + 1);
}

TEST(TextLayoutTest, JapaneseFallbackListSwitchesTheFace) {
    Font font(FontFaceRef::dejaVuSans(), Font::defaultFallbacks());
    uint64_t v = font.version();
    font.setFallbackFonts(Font::japaneseFallbacks());
    // The version is what tells that the font's fallback list was changed.
    EXPECT_NE(font.version(), v);
    TextLayout l;
    layoutText(font, "直", box(1000), l);
    // The character is a single code point that both CJK faces can draw, so the face is decided by
    // the fallback list alone.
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
    // An ideograph is about 32 wide, so three take 96 of the 100 and a fourth would need 128; 14
    // characters then give lines of 3, 3, 3, 3 and 2. The last row has ample width, so its second
    // line comes from the line break alone.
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
    // The last glyph's pen position plus its advance is the right end of the text, which must meet
    // the box edge at 400.
    EXPECT_NEAR(l.glyphs.back().penX + l.glyphs.back().advance, 400, 0.01f);
    s.hAlign = HAlign::Center;
    s.vAlign = VAlign::Middle;
    layoutText(font, "abc", s, l);
    // Centring splits the unused space evenly, so the text starts after half of what the 400 wide
    // box leaves over. The line below checks the same for the height, which is 400 too.
    EXPECT_NEAR(l.glyphs.front().penX, (400 - l.width) / 2, 0.01f);
    EXPECT_NEAR(l.lineTops[0], (400 - l.height) / 2, 0.01f);
}

TEST_F(UiFixture, LabelFollowsASharedFontsFallbackChange) {
    auto font = std::make_shared<Font>(FontFaceRef::dejaVuSans(), Font::defaultFallbacks());
    GameObject* c = canvas();
    GameObject* o = box(c, "Label", {0, 0, 800, 100});
    Text* t = o->addComponent<Text>();
    // The label shares the font with this test. The fallback list is later changed on the font
    // itself, with no call to the label, and the next frame must still show the new face.
    t->font = font;
    t->setText("设定");
    frame();
    EXPECT_EQ(familyOf(t->layout().glyphs[0]), "Noto Sans CJK SC");
    font->setFallbackFonts(Font::japaneseFallbacks());
    frame();
    EXPECT_EQ(familyOf(t->layout().glyphs[0]), "Noto Sans CJK JP");
    EXPECT_EQ(uiDrawList().commands.size(), 1u);
    // Two characters with four vertices each.
    EXPECT_EQ(uiDrawList().vertices.size(), 8u);
}

TEST(FontFileTest, BrokenFontFilesAreRefusedAndTheFallbackChainGoesOn) {
    const std::string dir = tp::testing::freshTempDir("broken_fonts");
    auto real = readFile(FontFaceRef::dejaVuSans().file, 64u << 20);
    // The truncated files below are cut from these bytes, so the test cannot go on without them.
    ASSERT_TRUE(real) << "fonts-dejavu-core is needed";
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no file at all
        const char* why;
    };
    // Each row gives the file's content and a part of the error expected for it. The last content
    // is built with an explicit length of 12, because it holds zero bytes at which a plain C
    // string would end.
    const Case cases[] = {
        {"missing.ttf", std::nullopt, "cannot read"},
        {"empty.ttf", "", "not a font file"},
        {"garbage.ttf", std::string(4096, '\x5a'), "not a font file"},
        {"header_only.ttf", real->substr(0, 100), "damaged"},   // the table list is cut off
        {"half.ttf", real->substr(0, real->size() / 2), "damaged"},  // tables end past the file
        {"collection.ttc", std::string("ttcf\0\1\0\0\x7f\xff\xff\xff", 12), "damaged"},  // faces past the end
    };
    std::vector<std::string> errors;
    // Keeps only error lines and stores each as a string of its own, since the listener receives
    // just a view of the text.
    int listener = Log::addListener([&](LogLevel l, std::string_view text) {
        if (l == LogLevel::Error) errors.emplace_back(text);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        // The directory is fresh, so leaving the file unwritten is enough to make it missing.
        if (c.bytes) {
            ASSERT_TRUE(writeFileAtomic(path, *c.bytes));
        }
        // Each case counts its own errors, so those of the previous file must not remain.
        errors.clear();
        Font font({path, ""}, {FontFaceRef::dejaVuSans()});
        // The broken main font adds no face and the fallback becomes the only one in the list.
        ASSERT_EQ(font.faces().size(), 1u);
        EXPECT_EQ(font.faces()[0]->family(), "DejaVu Sans");
        // One error per broken file, and it has to name both the path and the reason.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
        TextLayout l;
        layoutText(font, "Ab", box(1000), l);
        ASSERT_EQ(l.glyphs.size(), 2u);
        EXPECT_EQ(familyOf(l.glyphs[0]), "DejaVu Sans");
        EXPECT_NE(l.glyphs[0].page, nullptr);
    }
    Log::removeListener(listener);
}

TEST(FontFileTest, FacesOfACollectionShareOneMappedCopyOfTheFile) {
    FontFace* sc = FontFace::load(FontFaceRef::notoSansCjkSc());
    FontFace* jp = FontFace::load(FontFaceRef::notoSansCjkJp());
    FontFace* latin = FontFace::load(FontFaceRef::dejaVuSans());
    ASSERT_TRUE(sc && jp && latin) << "fonts-dejavu-core and fonts-noto-cjk are needed";
    EXPECT_NE(sc, jp);
    // The two faces are different objects but point to the same file data, so the large collection
    // is held once. The Latin font, from another file, has its own.
    EXPECT_EQ(sc->fileBytes(), jp->fileBytes());
    EXPECT_NE(sc->fileBytes(), latin->fileBytes());
    EXPECT_TRUE(sc->fileBytes()->mapped());
    // The mapping covers the whole collection and not just the part of one face.
    EXPECT_EQ(sc->fileBytes()->size(), std::filesystem::file_size(FontFaceRef::notoSansCjkSc().file));
}

TEST_F(UiFixture, AnUnchangedLabelReusesItsQuadsAndAnyChangeRebuildsThem) {
    GameObject* c = canvas();
    GameObject* o = box(c, "Label", {10, 10, 900, 200});
    Text* t = o->addComponent<Text>();
    t->font = std::make_shared<Font>(FontFaceRef::dejaVuSans(), Font::defaultFallbacks());
    t->setText("Legs forward 腿向前");
    t->color = UiColor(1, 0.5f, 0.25f);
    frame();
    // A copy, because the draw list is filled anew by the later frames and these values are
    // compared with them.
    const std::vector<UiVertex> first = uiDrawList().vertices;
    // Four letters, seven letters and three ideographs make 14 quads; the two spaces draw nothing.
    ASSERT_EQ(first.size(), 4u * 14) << "one quad per inked character";
    const uint64_t layouts = t->layoutCount(), builds = t->quadBuildCount();
    frame(3);
    EXPECT_EQ(t->layoutCount(), layouts) << "not laid out again";
    EXPECT_EQ(t->quadBuildCount(), builds);
    ASSERT_EQ(uiDrawList().vertices.size(), first.size()) << "still drawn every frame";
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(uiDrawList().vertices[i].x, first[i].x);
        EXPECT_EQ(uiDrawList().vertices[i].rgba, first[i].rgba);
    }

    struct Change {
        const char* what;
        std::function<void()> apply;
        bool relayout;  // false: only the quads' colour changes
        std::function<bool(const UiDrawList&)> shows;
    };
    // Vertex 0 is the top left corner of the first glyph and vertex 2 its bottom right, so their
    // difference in y is the height of the letter L.
    const float firstX = first[0].x, firstY = first[0].y, firstH = first[2].y - first[0].y;
    // The changes add up, so the order matters. The rows after "text" work on "Legs", which still
    // begins with L, so its first glyph can be compared with the original one in size and
    // position.
    const Change changes[] = {
        {"font", [&] { t->font->setFallbackFonts(Font::japaneseFallbacks()); }, true,
         [&](const UiDrawList&) { return familyOf(t->layout().glyphs.back()) == "Noto Sans CJK JP"; }},
        {"text", [&] { t->setText("Legs"); }, true, [](const UiDrawList& d) { return d.vertices.size() == 16; }},
        {"size", [&] { t->fontSize = 64; }, true,
         [&](const UiDrawList& d) { return d.vertices[2].y - d.vertices[0].y > 1.5f * firstH; }},
        {"colour", [&] { t->color = UiColor(0, 1, 0); }, false,
         [](const UiDrawList& d) { return d.vertices[0].rgba == UiColor(0, 1, 0).rgba(); }},
        {"alignment", [&] { t->hAlign = HAlign::Right; }, true,
         [&](const UiDrawList& d) { return d.vertices[0].x > firstX + 300; }},
        {"rect", [&] { rectOf(*o).place({0, 0}, {400, 300}, {900, 200}); }, true,
         [&](const UiDrawList& d) { return d.vertices[0].y > firstY + 150; }},
    };
    for (const Change& ch : changes) {
        SCOPED_TRACE(ch.what);
        // The counters only grow, so each change is measured from its own starting values. A
        // change of colour must rebuild the quads without a new layout; the others need one of
        // each.
        const uint64_t l0 = t->layoutCount(), b0 = t->quadBuildCount();
        ch.apply();
        frame();
        EXPECT_EQ(t->layoutCount(), l0 + (ch.relayout ? 1 : 0));
        EXPECT_EQ(t->quadBuildCount(), b0 + 1);
        // The counters show that work was done; this shows that its result reached the screen.
        EXPECT_TRUE(ch.shows(uiDrawList()));
        frame();
        EXPECT_EQ(t->quadBuildCount(), b0 + 1) << "kept again once unchanged";
    }
}
