/*
 * Keeps the text state of the console overlay and draws it. Typed text gathers in line_;
 * submitting copies it to the history, the output and a queue, and runQueued() later executes the
 * queue. Results don't come back as return values: they arrive as JSON lines from the event
 * stream, through a sink registered only while the window is open.
 */
#include "engine/ui/console_window.h"

#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/core/event_stream.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_draw_builder.h"
#include "engine/ui/utf8.h"

namespace tp {

ConsoleWindow::~ConsoleWindow() {
    // The sink's lambda captures this, so it must not outlive the window.
    if (sink_) EventStream::removeSink(sink_);
}

void ConsoleWindow::setOpen(bool on) {
    if (on == open_) return;
    open_ = on;
    if (on && !sink_) {
        // Replies and errors of every command (typed here or not) while open.
        sink_ = EventStream::addSink([this](const std::string& line) {
            // Exceptions are off, so a malformed line parses to a discarded value, which the
            // object test drops.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object()) return;
            std::string ev = j.value("event", "");
            if (ev == "reply") addOutput(j.value("text", ""));
            else if (ev == "error") addOutput("error: " + j.value("message", ""));
            else if (ev == "log") addOutput(j.value("text", ""));
        });
    } else if (!on && sink_) {
        EventStream::removeSink(sink_);
        sink_ = 0;
    }
}

void ConsoleWindow::typeText(const std::string& in) {
    // The opening key types a backquote too; console lines never need one.
    for (size_t i = 0; i < in.size();) {
        uint32_t cp = utf8::next(in, i);
        if (cp == '`' || cp < 0x20 || cp == 0x7F) continue;
        utf8::append(line_, cp);
    }
}

void ConsoleWindow::backspace() {
    size_t n = utf8::length(line_);
    // Cuts at the start of the last code point, so a multi-byte character goes as a whole.
    if (n) line_.resize(utf8::offset(line_, n - 1));
}

void ConsoleWindow::addOutput(std::string line) {
    output_.push_back(std::move(line));
    while (output_.size() > kMaxOutput) output_.pop_front();
}

void ConsoleWindow::recall(int delta) {
    if (history_.empty()) return;
    // A position equal to history_.size() means the blank line after the newest entry. With 3
    // entries, -1 from 3 recalls entry 2, and +1 from there empties the line. Signed arithmetic
    // keeps -1 at position 0 from wrapping.
    long p = long(historyPos_) + delta;
    p = std::clamp(p, 0L, long(history_.size()));
    historyPos_ = size_t(p);
    line_ = historyPos_ < history_.size() ? history_[historyPos_] : std::string();
}

void ConsoleWindow::submitLine() {
    std::string line = std::move(line_);
    line_.clear();
    if (line.empty()) return;
    history_.push_back(line);
    historyPos_ = history_.size();
    addOutput("> " + line);
    queued_.push_back(line);
}

void ConsoleWindow::run(const std::string& line) {
    if (console_) console_->execute(line);
}

void ConsoleWindow::runQueued() {
    // The queue is emptied before anything runs, so a line queued by a command waits for the next
    // call and can't disturb this loop.
    auto lines = std::move(queued_);
    queued_.clear();
    for (auto& l : lines) run(l);
}

float ConsoleWindow::panelHeight(int screenH) { return std::floor(float(screenH) * 0.45f); }

void ConsoleWindow::draw(UiDrawBuilder& out, int w, int h, double time) {
    Font& font = *Font::defaultFont();
    const int px = std::max(12, h / 40);
    const float lineH = font.lineHeight(px);
    const float panelH = panelHeight(h);
    out.solid({0, 0, float(w), panelH}, 0x101018D8u);
    out.solid({0, panelH - lineH - 8, float(w), lineH + 8}, 0x262636F0u);

    TextSettings s;
    s.pixelSize = px;
    s.wrap = false;
    TextLayout l;
    auto print = [&](const std::string& text, float y, uint32_t rgba) {
        s.box = {8, y, float(w) - 16, lineH};
        layoutText(font, text, s, l);
        for (const LaidGlyph& g : l.glyphs)
            if (g.page) out.quad(g.page, {g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, g.u0, g.v0, g.u1, g.v1, rgba);
        return l;
    };
    std::string input = "> " + line_;
    float inputY = panelH - lineH - 4;
    TextLayout in = print(input, inputY, 0xFFFFFFFFu);
    if (std::fmod(time, 1.0) < 0.5) {
        UiVec2 c = in.caretPosition(in.glyphs.size());
        out.solid({c.x + 1, c.y, 2, lineH}, 0xFFFFFFFFu);
    }
    // Output is drawn upwards from the newest line and stops at the first one that would start
    // above the screen.
    float y = inputY - 8 - lineH;
    for (auto it = output_.rbegin(); it != output_.rend() && y >= 0; ++it, y -= lineH)
        print(*it, y, it->rfind("error:", 0) == 0 ? 0xFF8080FFu : 0xD0D0D0FFu);
}

}  // namespace tp
