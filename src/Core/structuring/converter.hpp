#pragma once
/// `Converter`: turns records into plain data (mappings, texts, numbers and
/// null, as JSON holds them) and plain data back into records, with
/// conversion hooks registered per type.
///
///     struct Point {
///         std::int64_t x = 0, y = 0;
///         static constexpr auto fields() {
///             return std::tuple{field("x", &Point::x), field("y", &Point::y)};
///         }
///     };
///     Converter c({.forbid_extra_keys = true});
///     c.unstructure(Point{1, 2});                     // {'x': 1, 'y': 2}
///     c.structure<Point>(Mapping{{"x", 1}});          // StructureError:
///                                                     //   required field missing @ $.y
///
/// Kinds known without hooks: records (a static `fields()` giving their
/// fields in order), whole numbers, bool, text, `std::optional` (null is
/// absent), insertion-ordered mappings (`key_type`, `mapped_type`,
/// `insert_or_assign`) and literals (a static `literal_values` with the
/// allowed texts, made from and shown as one of them). A hook registered
/// for a type wins over all of these. Structuring goes on after a problem,
/// so one failure reports every problem of the data, each with its place.

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/class_name.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core::structuring {

/// One field of a record: its name in plain data, the member that holds it
/// and, optionally, a check of the structured value that gives a problem's
/// description (empty when the value is fine).
template <class R, class F>
struct Field {
    std::string_view name;
    F R::*member;
    std::string (*check)(const F&) = nullptr;
};

template <class R, class F>
constexpr Field<R, F> field(std::string_view name, F R::*member,
                            std::string (*check)(const F&) = nullptr) {
    return {name, member, check};
}

/// A record: default-constructible, with `static constexpr auto fields()`
/// giving a tuple of its `Field`s in order.
template <class T>
concept RecordType = std::is_default_constructible_v<T> && requires {
    T::fields();
};

/// A literal: one of a fixed set of texts (`T::literal_values`), made from
/// its text by `T{text}` and shown by `text()`.
template <class T>
concept LiteralType = requires(const T& t) {
    T::literal_values;
    { t.text() } -> std::convertible_to<std::string_view>;
};

/// An insertion-ordered mapping type.
template <class T>
concept MappingType = requires(T& m, typename T::key_type k, typename T::mapped_type v) {
    m.insert_or_assign(std::move(k), std::move(v));
    m.begin();
    m.end();
};

/// One problem found while structuring: where it lies, as a path from the
/// root ("$.binaries['a.exe'].mtime"), and what it is.
struct Problem {
    std::string path;
    std::string description;
    friend bool operator==(const Problem&, const Problem&) = default;
};

/// Data that could not be structured into a record: every problem found, in
/// the order found. Its text names the target type and lists the problems,
/// one per line.
class StructureError : public ValueError {
  public:
    StructureError(std::string type_name, std::vector<Problem> problems);
    const std::vector<Problem>& problems() const noexcept { return problems_; }

  private:
    std::vector<Problem> problems_;
};

/// The error transformation: one description per problem,
/// "{description} @ {path}", in the order found.
std::vector<std::string> transform_error(const StructureError& error);

namespace detail {

/// Where the structuring is and what went wrong so far.
class Walk {
  public:
    /// Enters a field ("name") or a mapping entry (the key's representation).
    void enter_field(std::string_view name);
    void enter_key(const Value& key);
    void leave() { segments_.pop_back(); }
    /// Records a problem at the current place.
    void problem(std::string description);
    /// Records the failure being handled as a problem; lets user breaks and
    /// exit requests through.
    void problem_from_current_exception();
    std::vector<Problem>& problems() noexcept { return problems_; }

  private:
    std::vector<std::string> segments_;
    std::vector<Problem> problems_;
};

/// "expected {what}, got {type of value}".
std::string expected(std::string_view what, const Value& value);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

}  // namespace detail

// Access of the converter to plain data; a document kind of its own
// (`JsonDocument`) offers the same functions for its nodes.
inline bool data_is_null(const Value& d) { return d.is_null(); }
inline bool data_is_mapping(const Value& d) { return d.is_mapping(); }
inline const Value& data_value(const Value& d) { return d; }
inline const Value* data_find(const Value& d, std::string_view key) {
    return d.as_mapping().find(Value(key));
}
inline std::size_t data_entry_count(const Value& d) { return d.as_mapping().size(); }
template <class F>
void data_for_each_entry(const Value& d, F&& f) {
    for (const auto& [k, v] : d.as_mapping()) f(k, v);
}

/// Settings of a converter.
struct ConverterSettings {
    /// A mapping member that the record does not have is a problem.
    bool forbid_extra_keys = false;
};

class Converter {
  public:
    explicit Converter(ConverterSettings settings = {}) : settings_(settings) {}

    /// Makes values of `T` from plain data with `hook`; a failure of the
    /// hook is a problem whose description is the failure's text.
    template <class T>
    void register_structure_hook(std::function<T(const Value&)> hook) {
        structure_hooks_[typeid(T)] =
            std::make_shared<std::function<T(const Value&)>>(std::move(hook));
    }
    /// Makes plain data of values of `T` with `hook`.
    template <class T>
    void register_unstructure_hook(std::function<Value(const T&)> hook) {
        unstructure_hooks_[typeid(T)] =
            std::make_shared<std::function<Value(const T&)>>(std::move(hook));
    }

    /// The value of `T` made from `data`; fails with StructureError listing
    /// every problem. Anything convertible to a `Value` (a `Mapping`...) is
    /// converted once here, so the walk never refers to a temporary.
    template <class T>
    T structure(const Value& data) const {
        return structure_data<T>(data);
    }
    /// The same from a document kind of its own (a node of a `JsonDocument`).
    template <class T, class Data>
    requires(!std::is_convertible_v<const Data&, Value>) T structure(const Data& data)
    const { return structure_data<T>(data); }

    /// The plain data of `obj`.
    template <class T>
    Value unstructure(const T& obj) const {
        if (const auto* hook =
                find_hook<std::function<Value(const T&)>>(unstructure_hooks_, typeid(T))) {
            return (*hook)(obj);
        } else if constexpr (detail::is_optional<T>::value) {
            return obj ? unstructure(*obj) : Value();
        } else if constexpr (RecordType<T>) {
            Mapping m;
            std::apply(
                [&](const auto&... f) {
                    (m.set(Value(f.name), unstructure(obj.*(f.member))), ...);
                },
                T::fields());
            return m;
        } else if constexpr (LiteralType<T>) {
            return Value(std::string_view(obj.text()));
        } else if constexpr (MappingType<T>) {
            Mapping m;
            for (const auto& [k, v] : obj) m.set(unstructure(k), unstructure(v));
            return m;
        } else if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> ||
                             std::is_convertible_v<const T&, std::string_view>) {
            return Value(obj);
        } else {
            throw TypeError("no unstructure hook for " + class_name<T>());
        }
    }

  private:
    template <class T, class Data>
    T structure_data(const Data& data) const {
        detail::Walk walk;
        std::optional<T> result = structure_at<T>(data, walk);
        if (!walk.problems().empty() || !result) {
            throw StructureError(class_name<T>(), std::move(walk.problems()));
        }
        return std::move(*result);
    }

    using HookTable = std::unordered_map<std::type_index, std::shared_ptr<const void>>;

    template <class H>
    static const H* find_hook(const HookTable& table, std::type_index type) {
        auto it = table.find(type);
        return it == table.end() ? nullptr : static_cast<const H*>(it->second.get());
    }

    template <class T, class Data>
    std::optional<T> structure_at(const Data& data, detail::Walk& walk) const {
        if (const auto* hook =
                find_hook<std::function<T(const Value&)>>(structure_hooks_, typeid(T))) {
            try {
                return (*hook)(data_value(data));
            } catch (...) {
                walk.problem_from_current_exception();
                return std::nullopt;
            }
        } else if constexpr (detail::is_optional<T>::value) {
            if (data_is_null(data)) return T{};
            auto inner = structure_at<typename T::value_type>(data, walk);
            if (!inner) return std::nullopt;
            return T{std::move(*inner)};
        } else if constexpr (RecordType<T>) {
            return structure_record<T>(data, walk);
        } else if constexpr (LiteralType<T>) {
            return structure_literal<T>(data, walk);
        } else if constexpr (MappingType<T>) {
            return structure_mapping<T>(data, walk);
        } else if constexpr (std::is_same_v<T, bool>) {
            const auto& v = data_value(data);
            if (v.is_bool()) return v.as_bool();
            walk.problem(detail::expected("bool", v));
            return std::nullopt;
        } else if constexpr (std::is_integral_v<T>) {
            const auto& v = data_value(data);
            if (v.is_int() && std::in_range<T>(v.as_int())) return static_cast<T>(v.as_int());
            walk.problem(v.is_int() ? "integer out of range" : detail::expected("int", v));
            return std::nullopt;
        } else if constexpr (std::is_same_v<T, std::string>) {
            const auto& v = data_value(data);
            if (v.is_text()) return v.as_text();
            walk.problem(detail::expected("str", v));
            return std::nullopt;
        } else {
            walk.problem("no structure hook for " + class_name<T>());
            return std::nullopt;
        }
    }

    template <class T, class Data>
    std::optional<T> structure_record(const Data& data, detail::Walk& walk) const {
        if (!data_is_mapping(data)) {
            walk.problem(detail::expected("a mapping", data_value(data)));
            return std::nullopt;
        }
        const Data& m = data;
        T result{};
        bool complete = true;
        std::apply(
            [&](const auto&... f) {
                ((complete = structure_field(m, f, result.*(f.member), walk) && complete), ...);
            },
            T::fields());
        if (settings_.forbid_extra_keys) {
            std::string extra;
            data_for_each_entry(m, [&](const Value& k, const auto&) {
                const bool known = std::apply(
                    [&](const auto&... f) {
                        return ((k.is_text() && k.as_text() == f.name) || ...);
                    },
                    T::fields());
                if (!known) extra += (extra.empty() ? "" : ", ") + to_string(k);
            });
            if (!extra.empty()) {
                walk.problem("extra fields found (" + extra + ")");
                complete = false;
            }
        }
        if (!complete) return std::nullopt;
        return result;
    }

    template <class R, class F, class Data>
    bool structure_field(const Data& m, const Field<R, F>& f, F& target, detail::Walk& walk) const {
        walk.enter_field(f.name);
        const auto v = data_find(m, f.name);
        bool ok = false;
        if (!v) {
            walk.problem("required field missing");
        } else if (auto value = structure_at<F>(*v, walk)) {
            if (std::string problem = f.check ? f.check(*value) : std::string(); !problem.empty()) {
                walk.problem(std::move(problem));
            } else {
                target = std::move(*value);
                ok = true;
            }
        }
        walk.leave();
        return ok;
    }

    template <class T, class Data>
    std::optional<T> structure_literal(const Data& d, detail::Walk& walk) const {
        const auto& data = data_value(d);
        std::string allowed;
        for (std::string_view text : T::literal_values) {
            if (data.is_text() && data.as_text() == text) return T{std::string(text)};
            allowed += (allowed.empty() ? "" : ", ") + repr(text);
        }
        walk.problem("invalid value " + repr(data) + ", expected one of " + allowed);
        return std::nullopt;
    }

    template <class T, class Data>
    std::optional<T> structure_mapping(const Data& data, detail::Walk& walk) const {
        if (!data_is_mapping(data)) {
            walk.problem(detail::expected("a mapping", data_value(data)));
            return std::nullopt;
        }
        T result{};
        if constexpr (requires(std::size_t n) { result.reserve(n); }) {
            // Room for every entry at once: no growth beyond what is needed.
            result.reserve(data_entry_count(data));
        }
        bool complete = true;
        data_for_each_entry(data, [&](const Value& k, const auto& v) {
            walk.enter_key(k);
            auto key = structure_at<typename T::key_type>(k, walk);
            auto value = structure_at<typename T::mapped_type>(v, walk);
            if (key && value) {
                result.insert_or_assign(std::move(*key), std::move(*value));
            } else {
                complete = false;
            }
            walk.leave();
        });
        if (!complete) return std::nullopt;
        return result;
    }

    ConverterSettings settings_;
    HookTable structure_hooks_;
    HookTable unstructure_hooks_;
};

}  // namespace Core::structuring
