/*
 * Runs text commands against one World. A line is split into words, looked up by its first word
 * and handed to a handler, which returns an error text, or an empty string for success; execute()
 * turns that into an event, an error count and its own result. Scripts feed their lines through
 * the same path. Object and component commands resolve a path first, then use either a small table
 * for the object itself or reflection. Commands that advance time go through runFrames(), and a
 * shared quit flag stops their loops early.
 */
#include "engine/console/console.h"

#include "engine/console/console_args.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace tp {

namespace {

// Puts one space between words, so the original spacing outside quotes is lost: three spaces
// between two words come back as one. When `from` is past the end the result is empty.
std::string joinFrom(const Console::Args& a, size_t from) {
    std::string out;
    for (size_t i = from; i < a.size(); ++i) {
        if (i > from) out += ' ';
        out += a[i];
    }
    return out;
}

// Highest layer accepted, checked both by the `set` command and by the table's own setter.
constexpr int64_t kMaxLayer = 31;

// The object itself and its transform, addressed as pseudo-components.
struct ObjectField {
    const char* name;
    FieldType type;
    Value (*get)(GameObject&);
    // Null marks a read-only field, so callers must test it before calling. A false result means
    // the value did not convert or was out of range.
    bool (*set)(GameObject&, const Value&);
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointers
// above.
const ObjectField kObjectFields[] = {
    {"name", FieldType::String, [](GameObject& o) { return Value{o.name()}; },
     [](GameObject& o, const Value& v) { if (auto s = fromValue<std::string>(v)) { o.setName(*s); return true; } return false; }},
    {"tag", FieldType::String, [](GameObject& o) { return Value{o.tag()}; },
     [](GameObject& o, const Value& v) { if (auto s = fromValue<std::string>(v)) { o.setTag(*s); return true; } return false; }},
    {"layer", FieldType::Int, [](GameObject& o) { return Value{int64_t(o.layer())}; },
     [](GameObject& o, const Value& v) {
         // The range is tested here as well as in `set`, so the setter rejects a bad layer whoever
         // calls it.
         if (auto s = fromValue<int>(v); s && *s >= 0 && *s <= kMaxLayer) { o.setLayer(*s); return true; }
         return false;
     }},
    {"active", FieldType::Bool, [](GameObject& o) { return Value{o.activeSelf()}; },
     [](GameObject& o, const Value& v) { if (auto s = fromValue<bool>(v)) { o.setActive(*s); return true; } return false; }},
    {"activeInHierarchy", FieldType::Bool, [](GameObject& o) { return Value{o.activeInHierarchy()}; }, nullptr},
    {"position", FieldType::Vec3, [](GameObject& o) { return Value{o.transform().position()}; },
     [](GameObject& o, const Value& v) { if (auto s = fromValue<Vec3>(v)) { o.transform().setPosition(*s); return true; } return false; }},
    {"localPosition", FieldType::Vec3, [](GameObject& o) { return Value{o.transform().localPosition()}; },
     [](GameObject& o, const Value& v) { if (auto s = fromValue<Vec3>(v)) { o.transform().setLocalPosition(*s); return true; } return false; }},
    {"rotation", FieldType::Quat, [](GameObject& o) { return Value{o.transform().rotation()}; },
     [](GameObject& o, const Value& v) { if (auto s = fromValue<Quat>(v)) { o.transform().setRotation(*s); return true; } return false; }},
    {"eulerAngles", FieldType::Vec3, [](GameObject& o) { return Value{o.transform().eulerAngles()}; },
     [](GameObject& o, const Value& v) { if (auto s = fromValue<Vec3>(v)) { o.transform().setEulerAngles(*s); return true; } return false; }},
    {"localScale", FieldType::Vec3, [](GameObject& o) { return Value{o.transform().localScale()}; },
     [](GameObject& o, const Value& v) { if (auto s = fromValue<Vec3>(v)) { o.transform().setLocalScale(*s); return true; } return false; }},
};

// Returns a pointer into the static table, valid for the whole run, or null for an unknown name.
// Matching is case-sensitive.
const ObjectField* objectField(const std::string& n) {
    for (auto& f : kObjectFields)
        if (n == f.name) return &f;
    return nullptr;
}

// Both names lead to the same table, so `layer` can be read through Transform and `position`
// through GameObject.
bool isObjectPseudo(const std::string& c) { return c == "GameObject" || c == "Transform"; }

// Appends one line per object, parents before children, with two spaces of indent per level. An
// inactive child at depth 1 reads "  Lamp (inactive) [A, B]"; an object without components shows
// empty brackets.
void printTree(const GameObject& o, int depth, std::string& out) {
    out += std::string(size_t(depth) * 2, ' ') + o.name();
    if (!o.activeSelf()) out += " (inactive)";
    out += " [";
    bool first = true;
    for (auto& c : o.components()) {
        if (!first) out += ", ";
        first = false;
        std::string_view n = c->typeName();
        out += n.empty() ? "?" : std::string(n);
    }
    out += "]\n";
    for (size_t i = 0; i < o.childCount(); ++i) printTree(*o.child(i), depth + 1, out);
}

}  // namespace

Console::Console(World& world) : world_(world) { registerBuiltins(); }

void Console::registerCommand(const std::string& name, const std::string& usage, const std::string& help,
                              Handler handler) {
    // Registering a name again replaces the earlier command, built-ins included.
    commands_[name] = {usage, help, std::move(handler)};
}

std::vector<std::string> Console::commandNames() const {
    std::vector<std::string> out;
    for (auto& [name, c] : commands_) out.push_back(name);
    return out;
}

// Splits on white space outside quotes. Quoted and plain text that touch form one word, so `a "b
// c"d ""` gives `a`, `b cd` and an empty word.
Console::Args Console::tokenize(const std::string& line, std::string& error) {
    Args out;
    std::string cur;
    // `have` records that a word has begun even if it holds no characters; without it, "" would be
    // dropped instead of passed on as an empty argument.
    bool inQuote = false, have = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (inQuote) {
            // Inside quotes a backslash escapes only a quote or another backslash; before any
            // other character it is kept as typed. This test has to precede the closing-quote
            // test, or an escaped quote would end the word.
            if (ch == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) cur += line[++i];
            else if (ch == '"') inQuote = false;
            else cur += ch;
        } else if (ch == '"') {
            inQuote = have = true;
        } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
            if (have) out.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += ch;
            have = true;
        }
    }
    // The words read so far are still returned, so execute() can name the command in its error
    // event.
    if (inQuote) error = "unterminated quote";
    if (have) out.push_back(cur);
    return out;
}

// Returns true for success and also for blank lines and `#` comments, which emit no event. Every
// failure is counted, emitted as an event and printed to stderr.
bool Console::execute(const std::string& rawLine) {
    // Commands act on this console's world, whichever world was made last.
    WorldScope scope(world_);
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return true;
    std::string err;
    Args args = tokenize(line, err);
    // Catches lines that pass the blank test above yet hold no words, such as a newline followed
    // by a space.
    if (err.empty() && args.empty()) return true;
    std::string name = args.empty() ? "" : args[0];
    if (err.empty()) {
        auto it = commands_.find(name);
        if (it == commands_.end()) {
            err = "unknown command '" + printable(name) + "' (try 'help')";
        } else {
            // Set before the handler runs, because reply() labels its events with this name.
            current_ = name;
            // Handlers see only the arguments, so a[0] is the first word after the command.
            args.erase(args.begin());
            err = it->second.handler(args);
            // The exact text "usage" is a signal, not a message: it is replaced by the command's
            // own usage line.
            if (!err.empty() && err == "usage") err = "usage: " + it->second.usage;
        }
    }
    if (!err.empty()) {
        ++errors_;
        EventStream::emit("error", {{"command", name}, {"line", line}, {"message", err}});
        std::fprintf(stderr, "error: %s\n", err.c_str());
        return false;
    }
    // Emitted after the handler returns, so a command's replies come before this event in the
    // stream.
    EventStream::emit("command", {{"command", name}, {"line", line}});
    return true;
}

// Returns the number of failed lines, or -1 if the file cannot be opened. A failing line does not
// stop the script, but a quit does, before the next line is read.
int Console::runScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        // No line reaches execute() in this case, so the error is counted and reported here.
        ++errors_;
        EventStream::emit("error", {{"command", "script"}, {"message", "cannot read script " + path}});
        std::fprintf(stderr, "error: cannot read script %s\n", path.c_str());
        return -1;
    }
    int failed = 0;
    std::string line;
    while (!quit_ && std::getline(in, line))
        if (!execute(line)) ++failed;
    return failed;
}

// The event is emitted in any case; `echo_` controls only the copy on standard output.
void Console::reply(const std::string& text) {
    EventStream::emit("reply", {{"command", current_}, {"text", text}});
    if (echo_) std::printf("%s\n", text.c_str());
}

// May run fewer than `n` frames: it stops at a quit and does nothing without a frame runner.
void Console::runFrames(long n) {
    for (long i = 0; i < n && runFrame_ && !quit_; ++i) {
        runFrame_();
        // A quit raised by the world or the application during a frame is kept in quit_, which
        // also ends the script and the waiting commands.
        if (world_.quitRequested() || Application::quitRequested()) quit_ = true;
    }
}

// On failure returns null and fills `error`; on success `error` is left untouched.
GameObject* Console::resolveObject(const std::string& path, std::string& error) const {
    GameObject* o = world_.findByPath(path);
    if (!o) error = "no object at path '" + path + "'";
    return o;
}

// Accepts `Type` or `Type[N]`, with N counted from 0 among components of that type on the object.
// `Light[1]` means the second Light, and plain `Light` the first. The type name has to match
// exactly, so a base class name does not find a derived component.
Component* Console::resolveComponent(GameObject& obj, const std::string& name, std::string& error) const {
    std::string type = name;
    int64_t index = 0;
    size_t br = name.find('[');
    // An empty name has no bracket, so back() is not reached for it. For `Light[1]`, br is 5 and
    // the size 8, so the index text is the 8 - 5 - 2 = 1 character at position 6.
    if (br != std::string::npos && name.back() == ']') {
        type = name.substr(0, br);
        error = readInteger("the component index in '" + printable(name) + "'",
                            std::string_view(name).substr(br + 1, name.size() - br - 2), 0, INT32_MAX, index);
        if (!error.empty()) return nullptr;
    }
    int64_t seen = 0;
    for (auto& c : obj.components()) {
        if (c->typeName() != type) continue;
        // The old count is compared before it is raised, so index 0 accepts the first match.
        if (seen++ == index) return c.get();
    }
    error = "object '" + obj.path() + "' has no component '" + name + "'";
    return nullptr;
}

// Each handler returns an empty string for success, "usage" for a wrong argument count, or an
// error message. Most capture `this`, so the console must stay at its address for as long as they
// can be called.
void Console::registerBuiltins() {
    registerCommand("help", "help [COMMAND]", "lists the commands, or explains one", [this](const Args& a) {
        if (a.size() > 1) return std::string("usage");
        if (!a.empty()) {
            auto it = commands_.find(a[0]);
            if (it == commands_.end()) return "unknown command '" + a[0] + "'";
            reply(it->second.usage + " -- " + it->second.help);
            return std::string();
        }
        for (auto& [n, c] : commands_) reply(c.usage + " -- " + c.help);
        return std::string();
    });
    registerCommand("echo", "echo TEXT...", "writes a reply line (markers in scripts)", [this](const Args& a) {
        reply(joinFrom(a, 0));
        return std::string();
    });
    registerCommand("scenes", "scenes", "lists the registered scenes", [this](const Args& a) {
        if (auto e = expectNoArguments("scenes", a); !e.empty()) return e;
        for (auto& n : world_.sceneNames()) reply(n);
        return std::string();
    });
    registerCommand("load", "load SCENE", "loads a scene by name now", [this](const Args& a) {
        if (a.size() != 1) return std::string("usage");
        // Checked first so that an unknown name becomes an ordinary command error and the current
        // scene is left alone.
        if (!world_.hasScene(a[0])) return "no scene named '" + a[0] + "'";
        world_.loadSceneNow(a[0]);
        return std::string();
    });
    registerCommand("scene", "scene", "replies with the current scene's name", [this](const Args& a) {
        if (auto e = expectNoArguments("scene", a); !e.empty()) return e;
        reply(world_.currentScene());
        return std::string();
    });
    registerCommand("frames", "frames N", "advances N frames", [this](const Args& a) {
        if (a.size() != 1) return std::string("usage");
        int64_t n;
        if (auto e = readInteger("frames", a[0], 0, kMaxFrames, n); !e.empty()) return e;
        runFrames(long(n));
        return std::string();
    });
    // Runs whole frames, so it can overshoot if the last frame holds several fixed steps. The
    // estimate below converts steps to frames: 50 steps of 0.02 s at 1/60 s per frame and scale 1
    // need 60 frames, and 120 at scale 0.5.
    registerCommand("steps", "steps N", "advances frames until N fixed steps have run", [this](const Args& a) {
        if (a.size() != 1) return std::string("usage");
        int64_t n;
        if (auto e = readInteger("steps", a[0], 0, kMaxSteps, n); !e.empty()) return e;
        const auto& t = world_.time();
        // `steps 0` is still accepted while paused, as it has nothing to wait for.
        if (n > 0 && t.timeScale <= 0) return std::string("time scale is 0: fixed steps do not run");
        // A tiny time scale would take almost forever to reach the steps; refuse it up front.
        double framesNeeded = double(n) * t.fixedDeltaTime / (double(frameTime_) * t.timeScale);
        // Written as a negated <= so that a NaN estimate is refused too; a plain > would let it
        // through.
        if (n > 0 && !(framesNeeded <= double(kMaxStepFrames))) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "steps %lld at time scale %g needs more than %lld frames", (long long)n,
                          double(t.timeScale), (long long)kMaxStepFrames);
            return std::string(buf);
        }
        uint64_t target = t.fixedStepCount + uint64_t(n);
        // Ends the loop when the step count does not move, for example without a frame runner. For
        // n = 10 it allows 11000 passes.
        int64_t guard = n * 1000 + 1000;  // n is bounded, so this cannot overflow
        while (world_.time().fixedStepCount < target && guard-- > 0 && !quit_) runFrames(1);
        return std::string();
    });
    registerCommand("seconds", "seconds S", "advances S seconds of real time (S x time scale of game time)",
                    [this](const Args& a) {
        if (a.size() != 1) return std::string("usage");
        double s;
        if (auto e = readNumber("seconds", a[0], 0, kMaxSeconds, s); !e.empty()) return e;
        // Checked first: a frame time near 0 must not make a run endless.
        if (!(std::ceil(s / frameTime_ - 1e-6) <= double(kMaxFrames) * 100))
            return "seconds " + a[0] + " is too many frames of this frame time";
        // Frames until the world's real clock has moved S: fixed frames
        // headless, measured (and capped by the budget) ones in a window.
        const double start = world_.time().unscaledTime;
        // Works out the remaining time afresh from the clock on each pass, so frames of uneven
        // length add up correctly. With frames of 0.25 s and S = 1, `left` goes 1, 0.75, 0.5,
        // 0.25, 0 and four frames run.
        for (int64_t guard = kMaxFrames * 100; guard > 0 && !quit_; --guard) {
            const double before = world_.time().unscaledTime;
            const double left = s - (before - start);
            // The small tolerance keeps rounding in the clock from costing an extra frame.
            if (left <= 1e-6) break;
            budget_ = left;
            runFrames(1);
            if (world_.time().unscaledTime == before) break;  // the runner moves no clock
        }
        // Every way out of the loop arrives here, so the cap does not carry over to frames run by
        // later commands.
        budget_ = std::numeric_limits<double>::infinity();
        return std::string();
    });
    registerCommand("timescale", "timescale X", "sets the time scale (0 pauses)", [this](const Args& a) {
        if (a.size() != 1) return std::string("usage");
        double s;
        if (auto e = readNumber("timescale", a[0], 0, kMaxTimeScale, s); !e.empty()) return e;
        // After a scale of 0, `steps` with N above 0 reports an error, while `seconds` still works
        // because it measures unscaled time.
        world_.time().timeScale = float(s);
        return std::string();
    });
    registerCommand("seed", "seed N", "reseeds the random source", [](const Args& a) {
        if (a.size() != 1) return std::string("usage");
        int64_t n;
        if (auto e = readInteger("seed", a[0], 0, INT64_MAX, n); !e.empty()) return e;
        // The value was read as 0 or more, so the cast to unsigned does not change it.
        Random::seed(uint64_t(n));
        return std::string();
    });
    registerCommand("time", "time", "replies with frame, fixed step and game time", [this](const Args& a) {
        if (auto e = expectNoArguments("time", a); !e.empty()) return e;
        auto& t = world_.time();
        char buf[160];
        std::snprintf(buf, sizeof buf, "frame %llu step %llu time %.4f real %.4f scale %g",
                      (unsigned long long)t.frameCount, (unsigned long long)t.fixedStepCount, t.time,
                      t.unscaledTime, t.timeScale);
        reply(buf);
        return std::string();
    });
    registerCommand("tree", "tree [PATH]", "prints the object tree, or a subtree", [this](const Args& a) {
        if (a.size() > 1) return std::string("usage");
        std::string out;
        if (a.empty()) {
            for (auto& r : world_.roots()) printTree(*r, 0, out);
        } else {
            std::string err;
            GameObject* o = resolveObject(a[0], err);
            if (!o) return err;
            printTree(*o, 0, out);
        }
        // The whole tree goes out as a single reply with line breaks inside; the last one is
        // dropped because reply() adds its own when printing.
        if (!out.empty() && out.back() == '\n') out.pop_back();
        reply(out);
        return std::string();
    });
    registerCommand("fields", "fields PATH COMPONENT", "lists a component's reflected fields and methods",
                    [this](const Args& a) {
        if (a.size() != 2) return std::string("usage");
        std::string err;
        GameObject* o = resolveObject(a[0], err);
        if (!o) return err;
        if (isObjectPseudo(a[1])) {
            for (auto& f : kObjectFields)
                reply(std::string(f.name) + " : " + std::string(fieldTypeName(f.type)) + " = " + formatValue(f.get(*o)) +
                      (f.set ? "" : " (read-only)"));
            return std::string();
        }
        Component* c = resolveComponent(*o, a[1], err);
        if (!c) return err;
        // typeid on the dereferenced pointer gives the component's actual class, not Component, so
        // derived fields are found.
        const TypeInfo* t = Reflection::find(typeid(*c));
        for (auto* f : t->allFields())
            reply(f->name + " : " + std::string(fieldTypeName(f->type)) + " = " + formatValue(f->get(c)) +
                  (f->set ? "" : " (read-only)"));
        // Walks from the actual class up through its bases, so the most derived methods are listed
        // first.
        for (const TypeInfo* ti = t; ti; ti = ti->base)
            for (auto& m : ti->methods) reply(m.name + "(" + std::to_string(m.params.size()) + " args)");
        return std::string();
    });
    registerCommand("get", "get PATH COMPONENT FIELD", "replies with a field's value", [this](const Args& a) {
        if (a.size() != 3) return std::string("usage");
        std::string err;
        GameObject* o = resolveObject(a[0], err);
        if (!o) return err;
        if (isObjectPseudo(a[1])) {
            const ObjectField* f = objectField(a[2]);
            if (!f) return "no field '" + a[2] + "' on " + a[1];
            // Formatted once and used twice: the `value` event carries path, component and field
            // separately for programs, while the reply carries the text alone.
            std::string v = formatValue(f->get(*o));
            EventStream::emit("value", {{"path", a[0]}, {"component", a[1]}, {"field", a[2]}, {"value", v}});
            reply(v);
            return std::string();
        }
        Component* c = resolveComponent(*o, a[1], err);
        if (!c) return err;
        const FieldInfo* f = Reflection::find(typeid(*c))->field(a[2]);
        if (!f) return "component '" + a[1] + "' has no field '" + a[2] + "'";
        std::string v = formatValue(f->get(c));
        EventStream::emit("value", {{"path", a[0]}, {"component", a[1]}, {"field", a[2]}, {"value", v}});
        reply(v);
        return std::string();
    });
    // Everything after the field name is joined into the value, so `set Lamp GameObject position 1
    // 2 3` passes "1 2 3" without quotes.
    registerCommand("set", "set PATH COMPONENT FIELD VALUE", "writes a field", [this](const Args& a) {
        if (a.size() < 4) return std::string("usage");
        std::string err, text = joinFrom(a, 3);
        GameObject* o = resolveObject(a[0], err);
        if (!o) return err;
        FieldType type;
        if (isObjectPseudo(a[1])) {
            const ObjectField* f = objectField(a[2]);
            if (!f) return "no field '" + a[2] + "' on " + a[1];
            if (!f->set) return "field '" + a[2] + "' is read-only";
            type = f->type;
            // This range fits `layer`, the only Int entry in the table; another Int field added
            // there would be held to 0..31 as well. The parsed number is used only for its error
            // message, and the value itself is parsed again below.
            if (type == FieldType::Int) {
                int64_t n;
                if (auto e = readInteger(a[2], text, 0, kMaxLayer, n); !e.empty()) return e;
            }
            auto v = parseValue(type, text);
            if (!v) return "'" + printable(text) + "' is not a valid " + std::string(fieldTypeName(type));
            // Infinite or NaN numbers are turned away before the setter, so they do not get into a
            // transform.
            if (!isFinite(*v)) return "field '" + a[2] + "' takes finite numbers only, got '" + printable(text) + "'";
            if (!f->set(*o, *v)) return "'" + printable(text) + "' is not a valid " + std::string(fieldTypeName(type));
            return std::string();
        }
        Component* c = resolveComponent(*o, a[1], err);
        if (!c) return err;
        const FieldInfo* f = Reflection::find(typeid(*c))->field(a[2]);
        if (!f) return "component '" + a[1] + "' has no field '" + a[2] + "'";
        if (!f->set) return "field '" + a[2] + "' is read-only";
        auto v = parseValue(f->type, text);
        if (!v) return "'" + printable(text) + "' is not a valid " + std::string(fieldTypeName(f->type));
        // The result of write() is passed on as the handler's own, so an empty string counts as
        // success.
        return f->write(c, *v);
    });
    registerCommand("call", "call PATH COMPONENT METHOD [ARGS...]", "calls a reflected method", [this](const Args& a) {
        if (a.size() < 3) return std::string("usage");
        std::string err;
        GameObject* o = resolveObject(a[0], err);
        if (!o) return err;
        Component* c = resolveComponent(*o, a[1], err);
        if (!c) return err;
        const MethodInfo* m = Reflection::find(typeid(*c))->method(a[2]);
        if (!m) return "component '" + a[1] + "' has no method '" + a[2] + "'";
        // The count must match exactly, as there are no default arguments. The size check at the
        // top keeps this unsigned subtraction from wrapping.
        if (a.size() - 3 != m->params.size())
            return "method '" + a[2] + "' takes " + std::to_string(m->params.size()) + (m->params.size() == 1 ? " argument" : " arguments");
        std::vector<Value> vals;
        // Each parameter takes exactly one word, unlike the value of `set`, so an argument
        // containing spaces has to be quoted. All are parsed before the call, so a bad one means
        // the method does not run.
        for (size_t i = 0; i < m->params.size(); ++i) {
            auto v = parseValue(m->params[i], a[3 + i]);
            if (!v) return "argument " + std::to_string(i + 1) + " '" + printable(a[3 + i]) + "' is not a valid " +
                          std::string(fieldTypeName(m->params[i]));
            if (!isFinite(*v))
                return "argument " + std::to_string(i + 1) + " takes finite numbers only, got '" + printable(a[3 + i]) + "'";
            vals.push_back(*v);
        }
        auto r = m->call(c, vals);
        if (!r) return std::string("arguments do not fit method '") + a[2] + "'";
        // A monostate result means the method returned no value, so no reply is sent.
        if (!std::holds_alternative<std::monostate>(*r)) reply(formatValue(*r));
        return std::string();
    });
    registerCommand("log", "log TEXT...", "writes a log line", [](const Args& a) {
        Log::info(joinFrom(a, 0));
        return std::string();
    });
    registerCommand("quit", "quit", "ends the run", [this](const Args& a) {
        if (auto e = expectNoArguments("quit", a); !e.empty()) return e;
        // The flag stops this console's own loops; the call below passes the request on to the
        // application.
        quit_ = true;
        Application::quit();
        return std::string();
    });
}

}  // namespace tp
