#pragma once
// The in-game console: an overlay with recent output and an input line. The
// backquote key or F1 opens and closes it (closed at start); Enter queues the
// line, and the widget system runs it through the automation console at the
// very end of the frame, so commands that advance frames run between frames.

#include <deque>
#include <string>
#include <vector>

namespace tp {

class Console;
class UiDrawBuilder;

class ConsoleWindow {
public:
    explicit ConsoleWindow(Console* console) : console_(console) {}
    ~ConsoleWindow();

    bool isOpen() const { return open_; }
    void setOpen(bool on);
    void toggle() { setOpen(!open_); }

    const std::string& inputLine() const { return line_; }
    void typeText(const std::string& utf8);
    void backspace();
    // Queues the input line and clears it.
    void submitLine();
    // Runs the queued lines (the widget system does at the end of each frame).
    void runQueued();

    const std::deque<std::string>& output() const { return output_; }
    void addOutput(std::string line);
    // History: previous (-1) or next (+1) line.
    void recall(int delta);

    void draw(UiDrawBuilder& out, int screenW, int screenH, double time);
    // The overlay's height on a screen `screenH` pixels high: it spans the top
    // of the screen, and pointer presses there belong to it, not to widgets below.
    static float panelHeight(int screenH);

    static constexpr size_t kMaxOutput = 200;

private:
    void run(const std::string& line);
    Console* console_;
    bool open_ = false;
    std::string line_;
    std::deque<std::string> output_;
    std::vector<std::string> history_;
    size_t historyPos_ = 0;
    std::vector<std::string> queued_;
    int sink_ = 0;
};

}  // namespace tp
