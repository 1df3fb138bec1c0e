/*
 * Turns the problems collected in a StructureError into user errors, either one error with a cause
 * or a group.
 */
#include "Core/structuring.hpp"

#include <exception>
#include <vector>

#include "Core/UserError.hpp"

namespace Core::structuring {

void raise_structure_problems(std::string_view operation, const StructureError& error) {
    const std::vector<std::string> descriptions = transform_error(error);
    if (descriptions.size() == 1) {
        throw UserError("while " + std::string(operation),
                        std::make_exception_ptr(UserError(descriptions.front())));
    }
    std::vector<std::exception_ptr> members;
    members.reserve(descriptions.size());
    // Members are wrapped as exception pointers, not thrown, so that the single throw below
    // carries them all.
    for (const std::string& d : descriptions)
        members.push_back(std::make_exception_ptr(UserError(d)));
    throw UserErrorGroup(
        std::to_string(descriptions.size()) + " errors " + std::string(operation) + ":",
        std::move(members));
}

}  // namespace Core::structuring
