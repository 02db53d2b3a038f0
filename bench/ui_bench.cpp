// Widget layer costs: laying out a cached mixed-script label, an unchanged
// label's quads, and a whole menu frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/console/console.h"
#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_draw_builder.h"
#include "engine/ui/utf8.h"

using namespace tp;

namespace {

// 200 characters: English words and Chinese phrases alternating.
std::string mixedText() {
    const std::string parts[] = {"Reset All Records ", "重置所有记录", "Legs (forward) ", "腿向前", "Best Total Time ",
                                 "最佳总时间", "Room Code ", "请输入房间号"};
    std::string t;
    for (int i = 0; utf8::length(t) < 200; ++i) t += parts[i % 8];
    t.resize(utf8::offset(t, 200));
    return t;
}

void BM_TextLayoutMixed200(benchmark::State& state) {
    Font& font = *Font::defaultFont();
    const std::string text = mixedText();
    TextSettings s;
    s.pixelSize = 24;
    s.wrap = state.range(0) != 0;
    s.box = {0, 0, 600, 400};
    TextLayout l;
    layoutText(font, text, s, l);  // glyphs cached from here on
    for (auto _ : state) {
        layoutText(font, text, s, l);
        benchmark::DoNotOptimize(l.glyphs.data());
    }
    state.counters["glyphs"] = double(l.glyphs.size());
    state.counters["lines"] = double(l.lineTops.size());
}
BENCHMARK(BM_TextLayoutMixed200)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame of a menu: 40 buttons with labels, an input box and a bar, laid out
// and turned into the draw list (labels unchanged, so their layouts are cached).
void BM_MenuFrame(benchmark::State& state) {
    World world;
    Console console(world);
    UiSystem& ui = UiSystem::install(world, &console);
    GameObject* c = world.createObject("Canvas");
    c->addComponent<Canvas>();
    for (int i = 0; i < 40; ++i) {
        GameObject* b = world.createObject("Button" + std::to_string(i), c);
        rectOf(*b).place({0, 0}, {float(100 + (i % 4) * 420), float(100 + (i / 4) * 90)}, {400, 80});
        b->addComponent<Image>();
        b->addComponent<Button>();
        GameObject* l = world.createObject("Text", b);
        rectOf(*l).stretch();
        l->addComponent<Text>()->setText(i % 2 ? "关卡 " + std::to_string(i) : "Level " + std::to_string(i));
    }
    world.runFrame(1.0f / 60);
    for (auto _ : state) {
        ui.layout(world);
        benchmark::DoNotOptimize(uiDrawList().vertices.data());
    }
    state.counters["vertices"] = double(uiDrawList().vertices.size());
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// The Sandbox help text (five lines, about 280 characters) turned into the
// frame's quads. Kept: the label unchanged, its quads copied as they are.
// Baselines side by side: the same laid-out glyphs emitted quad by quad (what
// an unchanged label cost before it kept its quads), and the text changing
// every frame (laid out and built again).
void BM_HelpTextQuads(benchmark::State& state) {
    enum Mode { Kept, PerGlyph, Changing };
    const Mode mode = Mode(state.range(0));
    const std::string help[2] = {
        "Q W E R: legs forwards   A S D F: legs backwards\n"
        "(left-back, left-front, right-front, right-back)\n"
        "G H: abilities   Mouse / right stick: look around\n"
        "Pad: LT LB RB RT forwards, d-pad left, d-pad up, Y, B backwards, X A abilities\n"
        "` or F1: console (type chair 0-7 for another chair)",
        "Q W E R: legs backwards   A S D F: legs forwards\n"
        "(left-back, left-front, right-front, right-back)\n"
        "G H: abilities   Mouse / right stick: look around\n"
        "Pad: LT LB RB RT forwards, d-pad left, d-pad up, Y, B backwards, X A abilities\n"
        "` or F1: console (type chair 0-7 for another chair)"};
    World world;
    Text* text = world.createObject("Help")->addComponent<Text>();
    text->fontSize = 20;
    text->setText(help[0]);
    const UiRect box{13, 9, 600, 87};
    const float ppu = 720.0f / 1080;
    UiDrawList list;
    UiDrawBuilder out(list);
    text->populate(out, box, UiColor::white(), ppu);
    size_t frame = 0;
    for (auto _ : state) {
        list.clear();
        if (mode == Changing) text->setText(help[++frame % 2]);
        if (mode == PerGlyph) {
            const TextLayout& l = text->layoutFor(box, ppu);
            const uint32_t rgba = text->color.rgba();
            for (const LaidGlyph& g : l.glyphs)
                if (g.page)
                    out.quad(g.page, {g.x0 + l.scrollX, g.y0, g.x1 - g.x0, g.y1 - g.y0}, g.u0, g.v0, g.u1, g.v1, rgba);
        } else {
            text->populate(out, box, UiColor::white(), ppu);
        }
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["quads"] = double(list.vertices.size() / 4);
    state.counters["layouts"] = double(text->layoutCount());
    state.SetLabel(mode == Kept ? "kept quads" : mode == PerGlyph ? "baseline: quad by quad" : "baseline: changing text");
}
BENCHMARK(BM_HelpTextQuads)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// First appearance of new CJK characters: rasterised into the atlas.
void BM_GlyphFirstUse(benchmark::State& state) {
    Font font(FontFaceRef::dejaVuSans(), Font::defaultFallbacks());
    uint32_t cp = 0x4E00;
    int size = 20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(font.glyph(cp, size).advance);
        if (++cp > 0x9FA0) {
            cp = 0x4E00;
            ++size;
        }
    }
}
BENCHMARK(BM_GlyphFirstUse)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
