/*
 * Keeps the process-wide table of reflected types and converts field values to and from text.
 * Reflection::of registers a type through add(), lets its reflect() fill in fields and methods,
 * then calls indexName(). After that, a caller can find the type by name, look up a field, turn
 * text into a Value with parseValue and store it with FieldInfo::write, which answers with an
 * error text instead of throwing.
 */
#include "engine/core/reflection.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace tp {

namespace {
// byType owns the TypeInfo objects and byName only points at them. Holding them by unique_ptr
// keeps their addresses fixed, which matters because references and base pointers to them are
// kept. The transparent comparator lets byName be searched with a string_view without building a
// string.
struct Registry {
    std::map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, TypeInfo*, std::less<>> byName;
};
Registry& registry() {
    static Registry r;
    return r;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// strtod needs a NUL-terminated string, hence the copy. It also accepts "nan" and "inf", and turns
// 1e999 into infinity; FieldInfo::write is where such values are refused.
bool parseFloat(std::string_view s, double& out) {
    s = trim(s);
    if (s.empty()) return false;
    std::string tmp(s);
    char* end = nullptr;
    out = std::strtod(tmp.c_str(), &end);
    // Compared with the full length so a NUL inside the text is not taken as its end.
    return end == tmp.data() + tmp.size();
}

// Reads exactly n comma-separated numbers, with optional parentheses around them. On failure, out
// may already be partly filled.
bool parseFloats(std::string_view s, float* out, int n) {
    s = trim(s);
    if (!s.empty() && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
    for (int i = 0; i < n; ++i) {
        size_t comma = s.find(',');
        // A comma must follow every number but the last. With n = 3, "1,2" fails at the second
        // number for lack of a comma, and "1,2,3,4" fails at the third for having one.
        if ((comma == std::string_view::npos) != (i == n - 1)) return false;
        double d;
        if (!parseFloat(s.substr(0, comma), d)) return false;
        out[i] = static_cast<float>(d);
        if (comma != std::string_view::npos) s.remove_prefix(comma + 1);
    }
    return true;
}
}  // namespace

std::string_view fieldTypeName(FieldType t) {
    switch (t) {
        case FieldType::Bool: return "bool";
        case FieldType::Int: return "int";
        case FieldType::Float: return "float";
        case FieldType::String: return "string";
        case FieldType::Vec3: return "vec3";
        case FieldType::Quat: return "quat";
        case FieldType::None: break;
    }
    return "none";
}

std::optional<Value> parseValue(FieldType t, std::string_view text) {
    std::string_view s = trim(text);
    switch (t) {
        case FieldType::Bool:
            if (s == "true" || s == "1") return Value{true};
            if (s == "false" || s == "0") return Value{false};
            return std::nullopt;
        case FieldType::Int: {
            int64_t v = 0;
            auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            // The whole text must be used up, so "12.5" is refused, as are an empty text and a
            // number beyond 64 bits.
            if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
            return Value{v};
        }
        case FieldType::Float: {
            double d;
            if (!parseFloat(s, d)) return std::nullopt;
            return Value{d};
        }
        case FieldType::String:
            // Quotes let a text keep its leading and trailing spaces; escapes inside them are not
            // interpreted.
            if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
            return Value{std::string(s)};
        case FieldType::Vec3: {
            float f[3];
            if (!parseFloats(s, f, 3)) return std::nullopt;
            return Value{Vec3{f[0], f[1], f[2]}};
        }
        case FieldType::Quat: {
            float f[4];
            // The count of numbers picks the meaning: "0,90,0" fails as four components and is
            // then read as angles. The second try overwrites whatever the first left in f.
            if (parseFloats(s, f, 4)) return Value{Quat{f[0], f[1], f[2], f[3]}};
            if (parseFloats(s, f, 3)) return Value{Quat::euler(Vec3{f[0], f[1], f[2]})};  // Euler degrees
            return std::nullopt;
        }
        case FieldType::None: break;
    }
    return std::nullopt;
}

// Writes text that parseValue can read back for the same type. Doubles get nine significant
// digits, enough to restore any float, so 0.1f appears as 0.100000001; vector and quaternion
// components are rounded to six.
std::string formatValue(const Value& v) {
    char buf[160];
    struct V {
        char* buf;
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            std::snprintf(buf, 160, "%.9g", d);
            return buf;
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(Vec3 p) const {
            std::snprintf(buf, 160, "%.6g,%.6g,%.6g", p.x, p.y, p.z);
            return buf;
        }
        std::string operator()(Quat q) const {
            std::snprintf(buf, 160, "%.6g,%.6g,%.6g,%.6g", q.x, q.y, q.z, q.w);
            return buf;
        }
    };
    return std::visit(V{buf}, v);
}

bool isFinite(const Value& v) {
    if (auto* d = std::get_if<double>(&v)) return std::isfinite(*d);
    if (auto* p = std::get_if<Vec3>(&v)) return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z);
    if (auto* q = std::get_if<Quat>(&v))
        return std::isfinite(q->x) && std::isfinite(q->y) && std::isfinite(q->z) && std::isfinite(q->w);
    return true;
}

// The checks run from the most specific message to the most general, and set() comes last so that
// a refused value never reaches the object.
std::string FieldInfo::write(void* object, const Value& v) const {
    if (!set) return "field '" + name + "' is read-only";
    if (!allowsNonFinite && !isFinite(v))
        return "field '" + name + "' takes finite numbers only, got '" + formatValue(v) + "'";
    // Tested ahead of set() so the message can give the limits: 300 for a uint8_t field reports 0
    // to 255. A double skips this test and is judged by set(), which for fields made by
    // TypeBuilder drops the fraction, so 2.7 is stored as 2.
    if (auto* i = std::get_if<int64_t>(&v); i && type == FieldType::Int && (*i < intRange.first || *i > intRange.second))
        return "field '" + name + "' expects a whole number from " + std::to_string(intRange.first) + " to " +
               std::to_string(intRange.second) + ", got '" + std::to_string(*i) + "'";
    if (!set(object, v)) return "'" + formatValue(v) + "' does not fit field '" + name + "' (" +
                                std::string(fieldTypeName(type)) + ")";
    return "";
}

// Searches the type itself before its bases, so a derived field hides a base field of the same
// name.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Matches on the name alone; of two methods registered under one name in a type, the first is
// returned whatever its parameters.
const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

// Own fields come first, then those of each base in turn, and hidden base fields are listed too.
// The pointers refer into the types' vectors, so adding fields later can invalidate them.
std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields) out.push_back(&f);
    return out;
}

// Does not register anything: the result is null until Reflection::of has run for the type.
const TypeInfo* Reflection::find(std::type_index t) {
    auto& r = registry();
    auto it = r.byType.find(t);
    return it == r.byType.end() ? nullptr : it->second.get();
}

const TypeInfo* Reflection::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

// The entry is in place before reflect() runs, so a lookup of the same type from inside reflect()
// finds it instead of registering it again.
TypeInfo& Reflection::add(std::type_index t, std::string name) {
    auto& r = registry();
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    TypeInfo* raw = info.get();
    r.byType[t] = std::move(info);
    // The name index is refreshed after reflect() may have renamed the type.
    r.byName[raw->name] = raw;
    return *raw;
}

// Adds the new name without removing the one add() entered, so a renamed type can be found under
// both.
void Reflection::indexName(TypeInfo& info) { registry().byName[info.name] = &info; }

std::string Reflection::readableName(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to be released with free rather
    // than delete. If demangling fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string full = (status == 0 && dem) ? dem.get() : t.name();
    size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace tp
