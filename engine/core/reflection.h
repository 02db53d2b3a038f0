#pragma once
// A small reflection registry: per type, its fields (name, type, get, set) and
// named methods callable with simple arguments. Used by delayed calls by name,
// the automation console and record serialisers.
//
// A type takes part by declaring
//     static void reflect(tp::TypeBuilder<MyType>& t) { t.field("speed", &MyType::speed).method("go", &MyType::go); }
// Components are registered the first time one is added to an object; other
// types on their first tp::Reflection::of<T>() call.

#include <cstdint>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace tp {

using Value = std::variant<std::monostate, bool, int64_t, double, std::string, Vec3, Quat>;

enum class FieldType { None, Bool, Int, Float, String, Vec3, Quat };

std::string_view fieldTypeName(FieldType t);
// Parses console text into a value of the given type ("true", "12", "1.5", "a b", "1,2,3").
std::optional<Value> parseValue(FieldType t, std::string_view text);
std::string formatValue(const Value& v);
// False when a number in the value (a float, a vector or quaternion component) is NaN or infinite.
bool isFinite(const Value& v);

template <class V> constexpr FieldType fieldTypeOf() {
    using U = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<U, bool>) return FieldType::Bool;
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) return FieldType::Int;
    else if constexpr (std::is_floating_point_v<U>) return FieldType::Float;
    else if constexpr (std::is_same_v<U, std::string>) return FieldType::String;
    else if constexpr (std::is_same_v<U, Vec3>) return FieldType::Vec3;
    else if constexpr (std::is_same_v<U, Quat>) return FieldType::Quat;
    else return FieldType::None;
}

// The whole numbers an integer (or enum) type holds, as int64; {0, 0} for other types.
template <class V> constexpr std::pair<int64_t, int64_t> intRangeOf() {
    using U = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<U, bool> || !(std::is_integral_v<U> || std::is_enum_v<U>)) {
        return {0, 0};
    } else {
        using N = typename std::conditional_t<std::is_enum_v<U>, std::underlying_type<U>, std::type_identity<U>>::type;
        constexpr auto hi = std::numeric_limits<N>::max();
        return {int64_t(std::numeric_limits<N>::min()),
                uint64_t(hi) > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(hi)};
    }
}

template <class V> Value toValue(const V& v) {
    using U = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<U, bool>) return v;
    else if constexpr (std::is_enum_v<U>) return static_cast<int64_t>(v);
    else if constexpr (std::is_integral_v<U>) return static_cast<int64_t>(v);
    else if constexpr (std::is_floating_point_v<U>) return static_cast<double>(v);
    else if constexpr (std::is_same_v<U, std::string>) return v;
    else if constexpr (std::is_same_v<U, Vec3> || std::is_same_v<U, Quat>) return v;
    else return std::monostate{};
}

template <class V> std::optional<std::remove_cvref_t<V>> fromValue(const Value& v) {
    using U = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<U, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return *b;
        if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        // A value the target cannot hold is refused rather than wrapped.
        using N = typename std::conditional_t<std::is_enum_v<U>, std::underlying_type<U>, std::type_identity<U>>::type;
        auto fits = [](int64_t i) {
            if constexpr (std::is_unsigned_v<N>) {
                return i >= 0 && static_cast<uint64_t>(i) <= static_cast<uint64_t>(std::numeric_limits<N>::max());
            } else {
                return i >= static_cast<int64_t>(std::numeric_limits<N>::min()) &&
                       i <= static_cast<int64_t>(std::numeric_limits<N>::max());
            }
        };
        if (auto* i = std::get_if<int64_t>(&v)) {
            if (!fits(*i)) return std::nullopt;
            return static_cast<U>(*i);
        }
        if (auto* d = std::get_if<double>(&v)) {
            // 2^63 bounds the conversion; beyond it (and for NaN) the cast is undefined.
            if (!(*d > -9.2233720368547758e18 && *d < 9.2233720368547758e18)) return std::nullopt;
            auto i = static_cast<int64_t>(*d);
            if (!fits(i)) return std::nullopt;
            return static_cast<U>(i);
        }
        if (auto* b = std::get_if<bool>(&v)) return static_cast<U>(*b);
    } else if constexpr (std::is_floating_point_v<U>) {
        if (auto* d = std::get_if<double>(&v)) {
            // A finite value too large for the target would turn into infinity.
            if (std::isfinite(*d) && std::fabs(*d) > static_cast<double>(std::numeric_limits<U>::max()))
                return std::nullopt;
            return static_cast<U>(*d);
        }
        if (auto* i = std::get_if<int64_t>(&v)) return static_cast<U>(*i);
    } else if constexpr (std::is_same_v<U, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
    } else if constexpr (std::is_same_v<U, Vec3> || std::is_same_v<U, Quat>) {
        if (auto* s = std::get_if<U>(&v)) return *s;
    }
    return std::nullopt;
}

struct FieldInfo {
    std::string name;
    FieldType type = FieldType::None;
    std::function<Value(const void*)> get;
    std::function<bool(void*, const Value&)> set;  // false when the value does not fit
    // NaN and infinity are refused by write() unless the field opts in.
    bool allowsNonFinite = false;
    // For Int fields: what the member's type holds, so a refusal can name it.
    std::pair<int64_t, int64_t> intRange{INT64_MIN, INT64_MAX};

    // Writes through set(), refusing NaN and infinity unless the field allows them.
    // Returns "" or an error naming the field; on error the object is unchanged.
    std::string write(void* object, const Value& v) const;
};

struct MethodInfo {
    std::string name;
    std::vector<FieldType> params;
    // Returns nullopt when the arguments do not fit the parameters.
    std::function<std::optional<Value>(void*, const std::vector<Value>&)> call;
};

struct TypeInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const TypeInfo* base = nullptr;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    // Fields and methods including those of the base types.
    std::vector<const FieldInfo*> allFields() const;
};

class Reflection {
public:
    static const TypeInfo* find(std::type_index t);
    static const TypeInfo* find(std::string_view name);
    template <class T> static const TypeInfo& of();
    static TypeInfo& add(std::type_index t, std::string name);
    static void indexName(TypeInfo& info);  // after reflect() renamed a type
    static std::string readableName(const std::type_info& t);  // "ns::Foo" -> "Foo"
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    TypeBuilder& name(std::string n) { info_.name = std::move(n); return *this; }
    template <class B> TypeBuilder& base() { info_.base = &Reflection::of<B>(); return *this; }

    template <class V>
    TypeBuilder& field(std::string n, V T::*member) {
        static_assert(fieldTypeOf<V>() != FieldType::None, "unsupported field type");
        info_.fields.push_back({std::move(n), fieldTypeOf<V>(),
            [member](const void* o) { return toValue(static_cast<const T*>(o)->*member); },
            [member](void* o, const Value& v) {
                auto x = fromValue<V>(v);
                if (!x) return false;
                static_cast<T*>(o)->*member = *x;
                return true;
            }});
        info_.fields.back().intRange = intRangeOf<V>();
        return *this;
    }

    // Lets the field added last take NaN and infinity (a "no limit" marker, say).
    TypeBuilder& allowNonFinite() {
        if (!info_.fields.empty()) info_.fields.back().allowsNonFinite = true;
        return *this;
    }

    template <class V>
    TypeBuilder& property(std::string n, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
        // Without a setter the field is read-only: it gets no set at all, so
        // writers can tell "read-only" from "a value that does not fit".
        std::function<bool(void*, const Value&)> write;
        if (set)
            write = [set](void* o, const Value& v) {
                auto x = fromValue<V>(v);
                if (!x) return false;
                set(*static_cast<T*>(o), *x);
                return true;
            };
        info_.fields.push_back({std::move(n), fieldTypeOf<V>(),
            [get](const void* o) { return toValue(get(*static_cast<const T*>(o))); }, std::move(write)});
        info_.fields.back().intRange = intRangeOf<V>();
        return *this;
    }

    template <class R, class... A>
    TypeBuilder& method(std::string n, R (T::*fn)(A...)) {
        MethodInfo m;
        m.name = std::move(n);
        m.params = {fieldTypeOf<A>()...};
        m.call = [fn](void* o, const std::vector<Value>& args) -> std::optional<Value> {
            if (args.size() != sizeof...(A)) return std::nullopt;
            return callWith<R, A...>(static_cast<T*>(o), fn, args, std::index_sequence_for<A...>{});
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    template <class R, class... A, size_t... I>
    static std::optional<Value> callWith(T* o, R (T::*fn)(A...), const std::vector<Value>& args,
                                         std::index_sequence<I...>) {
        std::tuple<std::optional<std::remove_cvref_t<A>>...> conv{fromValue<A>(args[I])...};
        if (!(std::get<I>(conv).has_value() && ... && true)) return std::nullopt;
        if constexpr (std::is_void_v<R>) {
            (o->*fn)(*std::get<I>(conv)...);
            return Value{};
        } else {
            return toValue((o->*fn)(*std::get<I>(conv)...));
        }
    }
    TypeInfo& info_;
};

template <class T>
const TypeInfo& Reflection::of() {
    if (const TypeInfo* t = find(typeid(T))) return *t;
    TypeInfo& info = add(typeid(T), readableName(typeid(T)));
    if constexpr (requires(TypeBuilder<T>& b) { T::reflect(b); }) {
        TypeBuilder<T> b(info);
        T::reflect(b);
        indexName(info);
    }
    return info;
}

}  // namespace tp
