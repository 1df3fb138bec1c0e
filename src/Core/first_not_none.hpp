#pragma once
/// `first_not_none`: the first of some values that is not absent.
///
///     first_not_none<int>({std::nullopt, 0, 5});  // 0
///     first_not_none<int>({});                    // std::nullopt
///     first_not_none({Value(), Value("x")});      // "x"

#include <initializer_list>
#include <optional>

#include "Core/value.hpp"

namespace Core {

/// The first of `values` that holds a value; absent when none does or there
/// are no values.
template <class T>
std::optional<T> first_not_none(std::initializer_list<std::optional<T>> values) {
    for (const auto& value : values) {
        if (value) return value;
    }
    return std::nullopt;
}

/// The first of `values` that is not null; null when all are null or there
/// are no values.
inline Value first_not_none(std::initializer_list<Value> values) {
    for (const auto& value : values) {
        if (!value.is_null()) return value;
    }
    return Value();
}

}  // namespace Core
