/*
 * Turns platform events and control events into widget, text field and console actions, and
 * rebuilds the interface's draw list on each layout pass. Input comes by two routes:
 * handleSdlEvent applies typed text, pointers and editing keys as they arrive, and counts the keys
 * it handled in early_, so that handleControl skips their control events later in the frame.
 * frameStart repeats held navigation, afterUpdate runs the layout, and frameEnd clears the
 * per-frame input state before queued console lines run. The layout walk also refills the event
 * system's hit and selectable lists, so drawing and navigation work from the same rectangles.
 */
#include "engine/ui/ui_system.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/application.h"
#include "engine/core/control_events.h"
#include "engine/core/game_object.h"
#include "engine/core/ui_draw_list.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_builder.h"
#include "engine/ui/utf8.h"

namespace tp {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to uint8_t matters: std::tolower is undefined for negative values, which bytes of
    // non-ASCII text can be where char is signed.
    for (char& c : out) c = char(std::tolower(uint8_t(c)));
    return out;
}

// Expects a path already passed through lower(); mixed case does not match.
bool isSubmit(const std::string& p) {
    return p == "<keyboard>/enter" || p == "<keyboard>/numpadenter" || p == "<gamepad>/buttonsouth";
}

// Navigation directions of digital controls.
int directionOf(const std::string& p) {
    static const std::pair<const char*, MoveDirection> kMap[] = {
        {"<keyboard>/uparrow", MoveDirection::Up},       {"<keyboard>/downarrow", MoveDirection::Down},
        {"<keyboard>/leftarrow", MoveDirection::Left},   {"<keyboard>/rightarrow", MoveDirection::Right},
        {"<gamepad>/dpad/up", MoveDirection::Up},        {"<gamepad>/dpad/down", MoveDirection::Down},
        {"<gamepad>/dpad/left", MoveDirection::Left},    {"<gamepad>/dpad/right", MoveDirection::Right},
        {"<gamepad>/leftstick/up", MoveDirection::Up},   {"<gamepad>/leftstick/down", MoveDirection::Down},
        {"<gamepad>/leftstick/left", MoveDirection::Left}, {"<gamepad>/leftstick/right", MoveDirection::Right},
    };
    for (auto& [path, d] : kMap)
        if (p == path) return int(d);
    // -1 means no direction, because 0 is itself a valid one (MoveDirection::Left). Callers test
    // for d >= 0.
    return -1;
}

// In seconds: a held direction repeats first after 0.5, then every 0.1 at most.
constexpr double kRepeatDelay = 0.5, kRepeatRate = 0.1;
constexpr float kStickThreshold = 0.5f;

// Picks one tint by priority: disabled, pressed, selected, highlighted, normal. With the default
// colours a selected widget under a press shows the pressed grey 0.78, not the selected 0.96.
UiColor stateTint(const Selectable& s, bool selected) {
    const ColorBlock& c = s.colors;
    UiColor t = !s.isInteractable() ? c.disabledColor
              : s.isPressed()       ? c.pressedColor
              : selected            ? c.selectedColor
              : s.isHighlighted()   ? c.highlightedColor
                                    : c.normalColor;
    // The multiplier scales alpha as well, and nothing is clamped here: the default disabled alpha
    // 0.5 with a multiplier of 2 becomes 1.
    float m = c.colorMultiplier;
    return {t.r * m, t.g * m, t.b * m, t.a * m};
}

}  // namespace

UiSystem::UiSystem() { events_.owner_ = this; }

// The control listener and the event pump handler both hold a raw pointer to this object, so they
// have to go before it does. The SDL_WasInit test covers a shutdown in which SDL's video part has
// already stopped.
UiSystem::~UiSystem() {
    if (controlListener_ && world_) ControlEvents::removeListener(*world_, controlListener_);
    if (detach_) detach_();
    if (textInputOn_ && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

UiSystem* UiSystem::of(World& world) { return world.system<UiSystem>(); }

bool UiSystem::keyboardCaptured() const {
    return (window_ && window_->isOpen()) || events_.focusedField() != nullptr;
}

// Static form for callers that only have a world; a world without a UiSystem counts as not
// captured.
bool UiSystem::keyboardCapturedIn(World& world) {
    const UiSystem* s = of(world);
    return s && s->keyboardCaptured();
}

// Uses up one press counted by handleSdlEvent. Asking is therefore not repeatable: after a single
// click on a widget the first query returns true and the second false.
bool UiSystem::takeMousePress(const std::string& path) {
    if (widgetMousePresses_ <= 0 || lower(path) != "<mouse>/leftbutton") return false;
    --widgetMousePresses_;
    return true;
}

bool UiSystem::mouseCapturedIn(World& world, const std::string& path) {
    UiSystem* s = of(world);
    return s && s->takeMousePress(path);
}

UiSystem& UiSystem::install(World& world, Console* console) {
    // A second install returns the existing system and ignores its console argument, so listeners
    // and commands are not registered twice.
    if (UiSystem* s = of(world)) return *s;
    UiSystem* s = world.addSystem(std::make_unique<UiSystem>());
    s->world_ = &world;
    s->controlListener_ = ControlEvents::addListener(world, [s](const ControlEvent& e) { s->handleControl(e); });
    // Without a console window_ stays null, which is why its uses elsewhere test the pointer
    // first.
    if (console) {
        s->window_ = std::make_unique<ConsoleWindow>(console);
        s->registerCommands(*console);
    }
    return *s;
}

// ---------------------------------------------------------------- input

void UiSystem::navKey(MoveDirection d, bool pressed) {
    // Unscaled time keeps the key repeat independent of the game's time scale.
    double now = world_ ? world_->time().unscaledTime : 0;
    // A press moves at once and arms the repeat: pressed at 2.0 s, it moves then and again from
    // 2.5 s on.
    if (pressed) {
        events_.navigate(d);
        heldDir_ = int(d);
        nextRepeat_ = now + kRepeatDelay;
    } else if (heldDir_ == int(d)) {
        // Only the release of the direction being repeated stops it. Hold Left, press Right, let
        // go of Left: heldDir_ is Right by then, so Right goes on repeating.
        heldDir_ = -1;
    }
}

// Shared by both input routes. While the console is open only backspace has an effect, and the
// other editing keys do not reach the field behind it.
void UiSystem::editKey(const std::string& p) {
    if (window_ && window_->isOpen()) {
        if (p == "<keyboard>/backspace") window_->backspace();
        return;
    }
    InputField* f = events_.focusedField();
    if (!f) return;
    if (p == "<keyboard>/backspace") f->backspace();
    else if (p == "<keyboard>/delete") f->deleteForward();
    else if (p == "<keyboard>/leftarrow") f->moveCaret(-1);
    else if (p == "<keyboard>/rightarrow") f->moveCaret(1);
}

void UiSystem::handleControl(const ControlEvent& e) {
    const std::string p = lower(e.path);
    const bool down = e.pressed;
    // early_ holds counts rather than flags, so two quick presses of a key within one frame skip
    // exactly two control events. Releases are not counted and pass through.
    if (down) {
        if (auto it = early_.find(p); it != early_.end() && it->second > 0) {
            --it->second;  // already applied from the platform event
            return;
        }
    }
    // Reached only by presses that handleSdlEvent has not applied already; otherwise one key press
    // would toggle the window twice.
    if (window_ && down && (p == "<keyboard>/backquote" || p == "<keyboard>/f1")) {
        window_->toggle();
        return;
    }
    // Everything else stops here while the console is open, gamepad controls and key releases
    // included, so widgets get no navigation or submit from this method.
    if (window_ && window_->isOpen()) {
        // The open console takes the keyboard.
        if (!down || p.rfind("<keyboard>/", 0) != 0) return;
        if (p == "<keyboard>/enter" || p == "<keyboard>/numpadenter") window_->submitLine();
        else if (p == "<keyboard>/backspace") window_->backspace();
        else if (p == "<keyboard>/uparrow") window_->recall(-1);
        else if (p == "<keyboard>/downarrow") window_->recall(1);
        else if (p == "<keyboard>/escape") window_->setOpen(false);
        return;
    }
    // Enter is not caught here: it falls through to submit() at the end, which is how it reaches
    // the field.
    if (InputField* f = events_.focusedField(); f && down) {
        if (p == "<keyboard>/backspace" || p == "<keyboard>/delete") {
            editKey(p);
            return;
        }
        if (p == "<keyboard>/home") { f->setCaretPosition(0); return; }
        // The caret counts characters, not bytes: a text of two CJK characters takes 6 bytes in
        // UTF-8, but its end is position 2.
        if (p == "<keyboard>/end") { f->setCaretPosition(int(utf8::length(f->text()))); return; }
        if (p == "<keyboard>/escape") { f->deactivateInputField(); return; }
    }
    // Both presses and releases go on, since navKey needs the release to stop the repeat.
    if (int d = directionOf(p); d >= 0) {
        navKey(MoveDirection(d), down);
        return;
    }
    // Turns an analog axis into presses and releases of a direction. Only a change of side acts:
    // 0.6 to 0.9 does nothing, while 0.7 to -0.8 on x in one event releases Right and presses
    // Left.
    if (p == "<gamepad>/leftstick/x" || p == "<gamepad>/leftstick/y") {
        bool x = p.back() == 'x';
        float& held = x ? stickX_ : stickY_;
        float v = e.value;
        // Exactly 0.5 or -0.5 still counts as the centre.
        auto side = [](float f) { return f > kStickThreshold ? 1 : f < -kStickThreshold ? -1 : 0; };
        int was = side(held), now = side(v);
        // Stored before the early return, so the next event is compared with the latest value.
        held = v;
        if (was == now) return;
        // Stick y points up, as gamepad axes are reported by the input layer.
        auto dirOf = [x](int s) { return x ? (s > 0 ? MoveDirection::Right : MoveDirection::Left)
                                           : (s > 0 ? MoveDirection::Up : MoveDirection::Down); };
        if (was != 0) navKey(dirOf(was), false);
        if (now != 0) navKey(dirOf(now), true);
        return;
    }
    if (down && isSubmit(p)) events_.submit();
}

void UiSystem::textInput(const std::string& in) {
    // A view lets the toggle character be cut off the front without copying; it stays valid
    // because `in` outlives it.
    std::string_view utf8text = in;
    if (dropToggleText_) {
        // The key that just opened or closed the console types its character
        // after the key press; it belongs to neither the console nor a field.
        dropToggleText_ = false;
        // Removes at most one character, so "`a" arriving as one event still delivers "a".
        if (!utf8text.empty() && (utf8text[0] == '`' || utf8text[0] == '~')) utf8text.remove_prefix(1);
        if (utf8text.empty()) return;
    }
    if (window_ && window_->isOpen()) {
        window_->typeText(std::string(utf8text));
        return;
    }
    if (InputField* f = events_.focusedField()) f->insertText(std::string(utf8text));
}

// Tests only the height: the panel counts as spanning the full width from the top edge down.
bool UiSystem::overConsole(float screenY) const {
    return window_ && window_->isOpen() && screenY < ConsoleWindow::panelHeight(Screen::height());
}

void UiSystem::handleSdlEvent(const SDL_Event& e) {
    // SDL reports finger positions as fractions of the window: 0.5 across a screen 1280 wide is x
    // = 640. Mouse events are used as they come.
    auto screenPoint = [](float nx, float ny) {
        return UiVec2{nx * float(Screen::width()), ny * float(Screen::height())};
    };
    switch (e.type) {
        case SDL_TEXTINPUT:
            textInput(e.text.text);
            break;
        case SDL_TEXTEDITING:
            // Composed text that is not yet committed goes to the field only while the console is
            // closed, matching where textInput sends the finished text.
            if (InputField* f = events_.focusedField(); f && !(window_ && window_->isOpen()))
                f->setCompositionText(e.edit.text);
            break;
        case SDL_KEYDOWN: {
            // A new key press ends the wait for the toggle key's character, so that text typed by
            // this key is not taken for it.
            dropToggleText_ = false;
            // Key repeats are left out, or holding the key would open and close the window over
            // and over.
            if (window_ && !e.key.repeat &&
                (e.key.keysym.scancode == SDL_SCANCODE_GRAVE || e.key.keysym.scancode == SDL_SCANCODE_F1)) {
                // Toggled here, before the key's typed character arrives, so the
                // character never lands in a field being edited.
                window_->toggle();
                // Makes handleControl skip the control event of this same press.
                ++early_[e.key.keysym.scancode == SDL_SCANCODE_GRAVE ? "<keyboard>/backquote" : "<keyboard>/f1"];
                // Only the grave key types a character that has to be swallowed; F1 types none.
                dropToggleText_ = e.key.keysym.scancode == SDL_SCANCODE_GRAVE;
                break;
            }
            // Editing keys act here, in order with the typed text around them;
            // their control event (published later in the frame) is then skipped.
            const char* p = nullptr;
            // Scancodes name physical keys, so these do not depend on the keyboard layout.
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_BACKSPACE: p = "<keyboard>/backspace"; break;
                case SDL_SCANCODE_DELETE: p = "<keyboard>/delete"; break;
                case SDL_SCANCODE_LEFT: p = "<keyboard>/leftarrow"; break;
                case SDL_SCANCODE_RIGHT: p = "<keyboard>/rightarrow"; break;
                default: break;
            }
            bool editing = events_.focusedField() || (window_ && window_->isOpen());
            if (p && editing) {
                editKey(p);
                // Repeats edit the text too, but only the first press is counted for handleControl
                // to skip.
                if (!e.key.repeat) ++early_[p];
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report touches as mouse events; those are dropped because the finger
            // cases below handle the touch itself. The mouse uses pointer id -1.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                const UiVec2 p{float(e.button.x), float(e.button.y)};
                // Only presses are blocked by the console panel. Releases and moves pass
                // everywhere, so a drag begun on a widget below can still end over the panel.
                if (!overConsole(p.y)) {
                    // A press on a widget is the widget's, not the game's too.
                    if (Selectable* s = events_.raycast(p); s && s->isInteractable()) ++widgetMousePresses_;
                    events_.pointerDown(-1, p);
                }
            }
            else events_.pointerUp(-1, {float(e.button.x), float(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) events_.pointerMove(-1, {float(e.motion.x), float(e.motion.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // The mask keeps the id between 0 and 0x3FFFFFFF, so a finger cannot collide with the
            // mouse's -1.
            int id = int(e.tfinger.fingerId & 0x3FFFFFFF);
            UiVec2 p = screenPoint(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) {
                if (!overConsole(p.y)) events_.pointerDown(id, p);
            }
            else if (e.type == SDL_FINGERUP) events_.pointerUp(id, p);
            else events_.pointerMove(id, p);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------- frame

void UiSystem::frameStart(World& w) {
    world_ = &w;
    events_.validate();
    if (heldDir_ >= 0 && w.time().unscaledTime >= nextRepeat_) {
        // Counted from the current time, not from the missed deadline: after a frame of one second
        // the selection moves one step, not ten.
        nextRepeat_ = w.time().unscaledTime + kRepeatRate;
        events_.navigate(MoveDirection(heldDir_));
    }
    // Platform text input (and an on-screen keyboard on phones) only while editing.
    bool want = events_.focusedField() || (window_ && window_->isOpen());
    // SDL is called only when the wanted state changes. While there is no video driver
    // textInputOn_ keeps its old value, so the switch is tried again in later frames.
    if (want != textInputOn_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentVideoDriver()) {
        if (want) SDL_StartTextInput();
        else SDL_StopTextInput();
        textInputOn_ = want;
    }
}

void UiSystem::afterUpdate(World& w) {
    // Must come first: the caret rectangle below is read from the label layout this pass brings up
    // to date.
    layout(w);
    // The input method's candidate window opens next to the caret.
    if (InputField* f = events_.focusedField(); f && textInputOn_ && SDL_WasInit(SDL_INIT_VIDEO))
        if (Text* t = f->label()) {
            const TextLayout& l = t->layout();
            UiVec2 c = l.caretPosition(size_t(f->caretPosition()));
            // At least one pixel high, even for a label whose layout has no line height yet.
            SDL_Rect r{int(c.x), int(c.y), 1, std::max(1, int(l.lineHeight))};
            SDL_SetTextInputRect(&r);
        }
}

// Counts left in early_ must not outlive the frame, or a later press of the same key would be
// skipped without having been applied.
void UiSystem::frameEnd(World&) {
    // The last hook of the frame: a queued "frames N" nests no half-done frame.
    early_.clear();
    dropToggleText_ = false;
    if (window_) window_->runQueued();
}

void UiSystem::sceneUnloading(World&) {
    // Done before the old scene goes, so that onEndEdit still runs with the field's text.
    if (InputField* f = events_.focusedField()) f->deactivateInputField();
    events_.pointers_.clear();
    heldDir_ = -1;
}

namespace {

struct Mapping {
    UiVec2 o, k{1, 1};  // screen = o + k * local
    // A negative scale swaps the corners, so they are sorted again. With o.x = 100 and k.x = -2, a
    // rectangle at 10 with width 20 maps to 80 and 40, giving x = 40 and width 40.
    UiRect apply(const UiRect& r) const {
        float x0 = o.x + k.x * r.x, x1 = o.x + k.x * r.right();
        float y0 = o.y + k.y * r.y, y1 = o.y + k.y * r.bottom();
        return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    }
};

UiRect intersect(const UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
    // Rectangles that do not overlap give a zero size rather than a negative one: spans 0..10 and
    // 20..30 yield x = 20, width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Holds the state of one layout pass. The references point at the event system's own lists and the
// caller's builder, so a pass must not outlive the layout() call that made it.
struct LayoutPass {
    EventSystem& events;
    UiDrawBuilder& out;
    std::vector<EventSystem::Hit>& hits;
    std::vector<Ref<Selectable>>& selectables;
    InputField* focused;
    double now;

    // Walks depth first, drawing an object before its children and siblings in order, so later
    // ones land on top. An inactive object ends its whole branch. `clip` may point at a local of a
    // calling visit(), which stays alive during the recursion.
    void visit(GameObject& obj, UiVec2 parentSize, const Mapping& parent, float alpha, bool raycasts,
               const UiRect* clip, const UiRect* rootRect) {
        if (!obj.activeInHierarchy()) return;
        auto* rt = obj.getComponent<RectTransform>();
        // A canvas root takes the given rectangle, whatever its own RectTransform says; an object
        // without a RectTransform fills its parent.
        UiRect local = rootRect ? *rootRect : rt ? rt->localRect(parentSize) : UiRect{0, 0, parentSize.x, parentSize.y};
        Mapping m = parent;
        // For the root the mapping already holds the canvas scale, so its transform scale is not
        // applied.
        if (!rootRect) {
            Vec3 s3 = obj.transform().localScale();
            UiVec2 piv = rt ? rt->pivot : UiVec2{0.5f, 0.5f};
            UiVec2 P{local.x + local.w * piv.x, local.y + local.h * piv.y};
            // Shifts the origin so that the pivot point P stays put while the scale changes. With
            // parent o = 0, k = 2, P = 50 and scale 0.5: o = 2 * (50 - 25) = 50 and k = 1, so P
            // still lands on pixel 100.
            m.o = {parent.o.x + parent.k.x * (P.x - s3.x * P.x), parent.o.y + parent.k.y * (P.y - s3.y * P.y)};
            m.k = {parent.k.x * s3.x, parent.k.y * s3.y};
        }
        UiRect screen = m.apply(local);
        if (rt) rt->setLayoutResult(screen, m.k);
        if (auto* g = obj.getComponent<CanvasGroup>(); g && g->enabled()) {
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25. Raycasts once blocked stay off
            // for the whole branch below.
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            raycasts = raycasts && g->blocksRaycasts;
        }
        UiRect clipHere;
        auto* mask = obj.getComponent<RectMask>();
        if ((mask && mask->enabled()) || obj.getComponent<InputField>()) {  // a field clips its text
            // A nested mask can only narrow the clip it inherits.
            clipHere = clip ? intersect(*clip, screen) : screen;
            clip = &clipHere;
        }
        GameObject* selected = events.currentSelectedGameObject();
        // Runs before the drawing loop so that a graphic on this object or below it shows its new
        // tint in this pass. One drawn earlier in the walk shows it in the next.
        for (auto& c : obj.components()) {
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) {
                selectables.push_back(s);
                if (Graphic* g = s->graphic()) g->setTint(stateTint(*s, selected == &obj));
            }
        }
        // The geometric mean gives one scale for both axes: 4 by 1 becomes 2. The absolute value
        // keeps mirrored objects from taking the root of a negative number.
        float ppu = std::sqrt(std::abs(m.k.x * m.k.y));
        for (auto& c : obj.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled()) continue;
            UiColor mul = g->tint();
            mul.a *= alpha;
            out.setClip(clip);
            g->populate(out, screen, mul, ppu);
            // Recorded in drawing order, so later hits lie on top. The last member tells whether
            // the clip rectangle applies, as an unclipped hit carries an empty one.
            if (g->raycastTarget && raycasts)
                hits.push_back({&obj, screen, clip ? *clip : UiRect{}, clip != nullptr});
            // Blinks with a period of 1.06 s, visible for the first half: shown at 1.2 s
            // (remainder 0.14), hidden at 2.0 s (0.94). It follows populate(), whose layout places
            // the caret.
            if (focused && focused->label() == g && std::fmod(now, 1.06) < 0.53) drawCaret(*focused, *static_cast<Text*>(g), mul);
        }
        UiVec2 size{local.w, local.h};
        // Children measure from this object's top-left corner: with o = 0, k = 2 and local.x = 30
        // their origin is pixel 60.
        Mapping childMap{{m.o.x + m.k.x * local.x, m.o.y + m.k.y * local.y}, m.k};
        for (size_t i = 0; i < obj.childCount(); ++i)
            visit(*obj.child(i), size, childMap, alpha, raycasts, clip, nullptr);
    }

    void drawCaret(InputField& f, Text& t, UiColor mul) {
        const TextLayout& l = t.layout();
        // The caret stands behind the text being composed: position 3 with two composed characters
        // gives 5.
        size_t at = size_t(f.caretPosition()) + utf8::length(f.compositionText());
        UiVec2 c = l.caretPosition(at);
        float h = l.lineHeight > 0 ? l.lineHeight : 16;
        // 6 percent of the line height wide, but at least one pixel: 3 for a height of 50, 1 for a
        // height of 10.
        out.solid({c.x, c.y, std::max(1.0f, h * 0.06f), h}, (t.color * mul).rgba());
    }
};

void collectCanvases(GameObject& o, std::vector<Canvas*>& out) {
    if (!o.activeInHierarchy()) return;
    // A disabled canvas does not end the search, so an enabled one below it is still found and
    // becomes a root of its own.
    if (auto* c = o.getComponent<Canvas>(); c && c->enabled()) {
        out.push_back(c);
        return;  // a canvas below another lays out as part of it
    }
    for (size_t i = 0; i < o.childCount(); ++i) collectCanvases(*o.child(i), out);
}

}  // namespace

void UiSystem::layout(World& w) {
    world_ = &w;
    ++layouts_;
    UiDrawList& list = uiDrawList(w);
    list.clear();
    // A window without area counts as 1 by 1, which keeps zero sizes out of the scale calculation.
    const int W = std::max(1, Screen::width()), H = std::max(1, Screen::height());
    list.screenWidth = W;
    list.screenHeight = H;
    UiDrawBuilder out(list);
    events_.hits_.clear();
    events_.selectables_.clear();

    std::vector<Canvas*> canvases;
    for (auto& r : w.roots()) collectCanvases(*r, canvases);
    // Higher sortingOrder is drawn later, so on top. The stable sort keeps canvases of equal order
    // in scene order; otherwise they could swap places.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    LayoutPass pass{events_, out, events_.hits_, events_.selectables_, events_.focusedField(), w.time().unscaledTime};
    for (Canvas* c : canvases) {
        float s = c->scaleFor(W, H);
        // The screen size in canvas units: 1920 x 1080 at scale 1.5 makes a root of 1280 x 720.
        UiRect root{0, 0, float(W) / s, float(H) / s};
        pass.visit(c->gameObject(), {root.w, root.h}, Mapping{{0, 0}, {s, s}}, 1, true, nullptr, &root);
    }
    // Drawn last to cover every canvas, with the clip reset because the last widget may have left
    // its own set.
    if (window_ && window_->isOpen()) {
        out.setClip(nullptr);
        window_->draw(out, W, H, w.time().unscaledTime);
    }
}

// ---------------------------------------------------------------- console

void UiSystem::registerCommands(Console& c) {
    // Each handler returns an empty string on success and an error text otherwise; results go out
    // through reply(). The handlers keep references to the console and, in most cases, this
    // system, so both must still exist when a command runs.
    c.registerCommand("click", "click PATH", "presses the button at PATH as a click would", [&c](const Console::Args& a) {
        if (a.size() != 1) return std::string("usage");
        std::string err;
        GameObject* o = c.resolveObject(a[0], err);
        if (!o) return err;
        auto* b = o->getComponent<Button>();
        if (!b) return "no Button on " + a[0];
        if (!b->press()) return a[0] + " is not interactable";
        c.reply("clicked " + o->path());
        return std::string();
    });
    c.registerCommand("select", "select PATH|none", "sets the interface selection", [this, &c](const Console::Args& a) {
        if (a.size() != 1) return std::string("usage");
        // The word is checked before any path lookup, so an object cannot be selected by the bare
        // path "none".
        if (a[0] == "none") {
            events_.clearSelection();
            return std::string();
        }
        std::string err;
        GameObject* o = c.resolveObject(a[0], err);
        if (!o) return err;
        if (!o->activeInHierarchy()) return a[0] + " is not active";
        events_.setSelectedGameObject(o);
        c.reply("selected " + o->path());
        return std::string();
    });
    c.registerCommand("selected", "selected", "replies with the path of the selection (or none)", [this, &c](const Console::Args& a) {
        if (auto e = expectNoArguments("selected", a); !e.empty()) return e;
        GameObject* o = events_.currentSelectedGameObject();
        c.reply(o ? o->path() : "none");
        return std::string();
    });
    c.registerCommand("type", "type TEXT...", "types text into the input field being edited (the selected one if none)",
                      [this, &c](const Console::Args& a) {
        if (a.empty()) return std::string("usage");
        std::string text;
        // Arguments are joined with one space each: "a" and "b" insert "a b".
        for (size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
        InputField* f = events_.focusedField();
        if (!f)
            if (GameObject* o = events_.currentSelectedGameObject())
                if ((f = o->getComponent<InputField>())) f->activateInputField();
        // Tested again because activateInputField() need not have put the field into editing.
        if (!f || !f->isFocused()) return std::string("no input field is being edited");
        if (!f->insertText(text)) return "nothing fits into " + f->gameObject().path();
        c.reply(f->text());
        return std::string();
    });
    c.registerCommand("submit", "submit", "submits the selection (presses a button, ends or starts editing a field)",
                      [this](const Console::Args& a) {
        if (auto e = expectNoArguments("submit", a); !e.empty()) return e;
        if (!events_.currentSelectedGameObject()) return std::string("nothing is selected");
        if (!events_.submit()) return std::string("the selection is not interactable");
        return std::string();
    });
    c.registerCommand("uiconsole", "uiconsole open|close", "opens or closes the in-game console window", [this](const Console::Args& a) {
        if (a.size() != 1 || (a[0] != "open" && a[0] != "close")) return std::string("usage");
        // No null test is needed: install() creates the window before it registers the commands.
        window_->setOpen(a[0] == "open");
        return std::string();
    });
}

}  // namespace tp
