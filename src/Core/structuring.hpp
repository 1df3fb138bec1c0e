#pragma once
/// Structuring of plain data into records for readers that report bad data
/// to the user: every problem becomes a user error saying what was being
/// done.
///
///     auto s = structure<Settings>("reading settings", converter, data);
///     // one problem:    UserError "while reading settings"
///     //                   caused by UserError "required field missing @ $.name"
///     // three problems: UserErrorGroup "3 errors reading settings:" with
///     //                   one UserError per problem

#include <string>
#include <string_view>

#include "Core/structuring/converter.hpp"
#include "Core/value.hpp"

namespace Core::structuring {

/// Raises the user-facing form of a structuring failure: with one problem a
/// `UserError` "while {operation}" caused by a `UserError` with the problem's
/// description; with several a `UserErrorGroup` "{count} errors
/// {operation}:" with one `UserError` member per problem.
[[noreturn]] void raise_structure_problems(std::string_view operation, const StructureError& error);

/// The value of `T` made from `data` by `converter`; its problems are raised
/// as user errors (`raise_structure_problems`).
template <class T>
T structure(std::string_view operation, const Converter& converter, const Value& data) {
    try {
        return converter.structure<T>(data);
    } catch (const StructureError& error) {
        raise_structure_problems(operation, error);
    }
}

}  // namespace Core::structuring
