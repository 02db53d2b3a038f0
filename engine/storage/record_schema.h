/*
 * Describes a struct as an ordered list of members, each with a name, a type and a pair of
 * functions that copy the field to and from a GraphValue. Each member() overload builds that pair
 * for one field type and hands it to add. Writing runs the getters in order and encodes the
 * resulting record; reading decodes the bytes, compares the whole layout, then runs the setters on
 * a copy of the target. The order of the member() calls is therefore part of the file format.
 */
#pragma once
// Binds a C++ struct to an object-graph record: its class name and its members
// (name, type, field) in file order. Reading demands the same class name and
// the same member names and types in the same order, so a file written for
// another layout is rejected rather than half-read.
//
//     RecordSchema<Settings> s("Settings");
//     s.member("volume", &Settings::volume).member("name", &Settings::name);
//     std::string bytes = s.write(settings);
//     std::string err; Settings back; bool ok = s.read(bytes, back, &err);

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/object_graph.h"

namespace tp {

template <class T>
class RecordSchema {
public:
    // The name is stored in the file and compared on reading, so renaming it makes earlier files
    // unreadable.
    explicit RecordSchema(std::string className) : className_(std::move(className)) {}

    const std::string& className() const { return className_; }

    // The functions hold only the pointer to member, not an object, so one schema serves any
    // number of T values. The setter need not check the type, since fromGraph has compared it
    // before any setter runs.
    RecordSchema& member(std::string name, bool T::*m) {
        return add(std::move(name), MemberType::Bool, [m](const T& o) { return GraphValue::ofBool(o.*m); },
                   [m](GraphValue& v, T& o, std::string&) { o.*m = v.boolean; return true; });
    }
    RecordSchema& member(std::string name, int32_t T::*m) {
        return add(std::move(name), MemberType::Int32, [m](const T& o) { return GraphValue::ofInt(o.*m); },
                   [m](GraphValue& v, T& o, std::string&) { o.*m = v.integer; return true; });
    }
    RecordSchema& member(std::string name, float T::*m) {
        return add(std::move(name), MemberType::Float32, [m](const T& o) { return GraphValue::ofFloat(o.*m); },
                   [m](GraphValue& v, T& o, std::string&) { o.*m = v.number; return true; });
    }
    // A required text: a null reference in the file is an error.
    RecordSchema& member(std::string name, std::string T::*m) {
        // The string is wrapped in a filled optional, so an empty one is written as a text of
        // length 0 and never as null.
        return add(std::move(name), MemberType::Text, [m](const T& o) { return GraphValue::ofText(o.*m); },
                   [m](GraphValue& v, T& o, std::string& err) {
                       if (!v.text) return nullError(err);
                       o.*m = std::move(*v.text);
                       return true;
                   });
    }
    // Keeps an unset value apart from an empty string: the first is a null reference, the second a
    // text object.
    RecordSchema& member(std::string name, std::optional<std::string> T::*m) {
        return add(std::move(name), MemberType::Text, [m](const T& o) { return GraphValue::ofText(o.*m); },
                   [m](GraphValue& v, T& o, std::string&) { o.*m = std::move(v.text); return true; });
    }
    RecordSchema& member(std::string name, std::vector<float> T::*m) {
        // An empty vector is stored as an array with no elements, so it passes the null check when
        // read back.
        return add(std::move(name), MemberType::FloatArray, [m](const T& o) { return GraphValue::ofFloats(o.*m); },
                   [m](GraphValue& v, T& o, std::string& err) {
                       if (!v.floats) return nullError(err);
                       o.*m = std::move(*v.floats);
                       return true;
                   });
    }
    // A fixed-size array: the stored array must have exactly N elements.
    template <size_t N>
    RecordSchema& member(std::string name, std::array<float, N> T::*m) {
        return add(std::move(name), MemberType::FloatArray,
                   [m](const T& o) { return GraphValue::ofFloats(std::vector<float>((o.*m).begin(), (o.*m).end())); },
                   [m](GraphValue& v, T& o, std::string& err) {
                       if (!v.floats) return nullError(err);
                       // Must come before the copy, which would run past the end of the std::array
                       // if more than N elements were stored. With N = 3 and four stored floats
                       // the read fails with "holds 4 elements, expected 3".
                       if (v.floats->size() != N) {
                           err = "holds " + std::to_string(v.floats->size()) + " elements, expected " + std::to_string(N);
                           return false;
                       }
                       std::copy(v.floats->begin(), v.floats->end(), (o.*m).begin());
                       return true;
                   });
    }
    RecordSchema& member(std::string name, std::vector<std::string> T::*m) {
        return add(std::move(name), MemberType::TextArray, [m](const T& o) { return GraphValue::ofTexts(o.*m); },
                   [m](GraphValue& v, T& o, std::string& err) {
                       if (!v.texts) return nullError(err);
                       o.*m = std::move(*v.texts);
                       return true;
                   });
    }
    // Both an unset list and an empty one survive a round trip, as null and as an array of zero
    // elements.
    RecordSchema& member(std::string name, std::optional<std::vector<std::string>> T::*m) {
        return add(std::move(name), MemberType::TextArray, [m](const T& o) { return GraphValue::ofTexts(o.*m); },
                   [m](GraphValue& v, T& o, std::string&) { o.*m = std::move(v.texts); return true; });
    }
    // A required nested record described by its own schema.
    template <class U>
    RecordSchema& member(std::string name, U T::*m, RecordSchema<U> sub) {
        // Both functions keep their own copy of `sub`, so members added to the original schema
        // afterwards have no effect here. Finish the nested schema first.
        return add(std::move(name), MemberType::Record,
                   [m, sub](const T& o) { return GraphValue::ofRecord(sub.toGraph(o.*m)); },
                   [m, sub](GraphValue& v, T& o, std::string& err) {
                       if (!v.record) return nullError(err);
                       // The nested message ends up behind this member's name, giving a path such
                       // as "Outer.inner: Inner.name: is a null reference".
                       return sub.fromGraph(*v.record, o.*m, &err);
                   });
    }
    template <class U>
    RecordSchema& member(std::string name, std::optional<U> T::*m, RecordSchema<U> sub) {
        return add(std::move(name), MemberType::Record,
                   [m, sub](const T& o) {
                       // Both branches must have the same type, hence the explicit optional around
                       // the record.
                       return GraphValue::ofRecord(o.*m ? std::optional<GraphRecord>(sub.toGraph(*(o.*m))) : std::nullopt);
                   },
                   [m, sub](GraphValue& v, T& o, std::string& err) {
                       // Null is a valid value here and clears whatever the field held before.
                       if (!v.record) {
                           (o.*m).reset();
                           return true;
                       }
                       // Starts from a default U, so fields that `sub` does not list get their
                       // defaults. The required form above keeps their current values instead.
                       U u{};
                       if (!sub.fromGraph(*v.record, u, &err)) return false;
                       o.*m = std::move(u);
                       return true;
                   });
    }

    GraphRecord toGraph(const T& o) const {
        GraphRecord r;
        r.className = className_;
        r.members.reserve(members_.size());
        // Follows registration order, the same order in which fromGraph compares the members.
        for (const auto& m : members_) r.members.push_back({m.name, m.get(o)});
        return r;
    }

    // Fills `out` from `r`; `out` is left untouched when `r` does not match.
    bool fromGraph(GraphRecord& r, T& out, std::string* error) const {
        // Callers may pass a null error pointer; the result is still false.
        auto fail = [&](std::string why) {
            if (error) *error = std::move(why);
            return false;
        };
        if (r.className != className_)
            return fail("record of class \"" + r.className + "\" where \"" + className_ + "\" was expected");
        // Must precede the loop, which indexes r.members by the schema's positions.
        if (r.members.size() != members_.size())
            return fail(className_ + " has " + std::to_string(r.members.size()) + " members, expected " +
                        std::to_string(members_.size()));
        // Compares every name and type before any setter runs, so a setter can rely on the field
        // that matches its type.
        for (size_t i = 0; i < members_.size(); ++i) {
            const auto& want = members_[i];
            const auto& got = r.members[i];
            if (got.name != want.name || got.value.type != want.type)
                return fail(className_ + " member " + std::to_string(i) + " is " + std::string(memberTypeName(got.value.type)) +
                            " " + got.name + ", expected " + std::string(memberTypeName(want.type)) + " " + want.name);
        }
        // Setters work on a copy, so one failing halfway does not leave `out` half changed. Fields
        // without a schema member keep their value from `out`. The setters may move data out of
        // `r`, so do not use it again, even after a failure.
        T tmp = out;
        for (size_t i = 0; i < members_.size(); ++i) {
            std::string why;
            if (!members_[i].set(r.members[i].value, tmp, why))
                return fail(className_ + "." + members_[i].name + ": " + why);
        }
        out = std::move(tmp);
        return true;
    }

    // Returns an empty string if the graph is refused, for instance when records nest too deeply.
    std::string write(const T& o, std::string* error = nullptr) const { return writeObjectGraph(toGraph(o), error); }

    bool read(std::string_view bytes, T& out, std::string* error = nullptr) const {
        GraphReadResult res = readObjectGraph(bytes);
        // Damaged bytes fail here with the reader's message; intact bytes with another layout fail
        // in fromGraph.
        if (!res) {
            if (error) *error = std::move(res.error);
            return false;
        }
        return fromGraph(*res.root, out, error);
    }

private:
    struct Member {
        std::string name;
        MemberType type;
        std::function<GraphValue(const T&)> get;
        // Takes the value by non-const reference so that strings and arrays can be moved out. The
        // error text is placed after the member's name, so it should read on from it, like "is a
        // null reference".
        std::function<bool(GraphValue&, T&, std::string&)> set;
    };
    std::string className_;
    std::vector<Member> members_;

    // Returns false so that a setter can report and leave in one statement.
    static bool nullError(std::string& err) {
        err = "is a null reference";
        return false;
    }
    // All the overloads end here. Members are matched by position, so repeated names are not
    // looked for.
    RecordSchema& add(std::string name, MemberType type, std::function<GraphValue(const T&)> get,
                      std::function<bool(GraphValue&, T&, std::string&)> set) {
        members_.push_back({std::move(name), type, std::move(get), std::move(set)});
        return *this;
    }
};

}  // namespace tp
