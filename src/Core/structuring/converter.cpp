/*
 * Holds the parts of structuring that don't depend on the target type. Walk keeps the current
 * place as a stack of path segments and collects problems, which StructureError then carries to
 * the caller. Each enter call needs a matching leave, or later problems get a wrong path.
 */
#include "Core/structuring/converter.hpp"

namespace Core::structuring {

namespace {

std::string structure_error_text(const std::string& type_name,
                                 const std::vector<Problem>& problems) {
    std::string text = "While structuring " + type_name + ":";
    for (const Problem& p : problems) text += "\n  " + p.description + " @ " + p.path;
    return text;
}

}  // namespace

// The base is built first, so the text is made before the problems are moved into the member.
StructureError::StructureError(std::string type_name, std::vector<Problem> problems)
    : ValueError(structure_error_text(type_name, problems)), problems_(std::move(problems)) {}

std::vector<std::string> transform_error(const StructureError& error) {
    std::vector<std::string> descriptions;
    descriptions.reserve(error.problems().size());
    for (const Problem& p : error.problems())
        descriptions.push_back(p.description + " @ " + p.path);
    return descriptions;
}

namespace detail {

void Walk::enter_field(std::string_view name) { segments_.push_back("." + std::string(name)); }

void Walk::enter_key(const Value& key) { segments_.push_back("[" + repr(key) + "]"); }

void Walk::problem(std::string description) {
    // Segments ".binaries" and "['a.exe']" give "$.binaries['a.exe']"; a problem at the root gives
    // just "$".
    std::string path = "$";
    for (const std::string& s : segments_) path += s;
    problems_.push_back({std::move(path), std::move(description)});
}

void Walk::problem_from_current_exception() {
    try {
        // Rethrows the exception in flight to sort it by type, so this must run inside a catch
        // block.
        throw;
    } catch (const Error& e) {
        problem(e.what());
    } catch (const BaseError&) {
        // A BaseError that isn't an Error ends the walk instead of being recorded.
        throw;
    } catch (const std::exception& e) {
        problem(e.what());
    }
}

std::string expected(std::string_view what, const Value& value) {
    return "expected " + std::string(what) + ", got " + class_name(value);
}

}  // namespace detail

}  // namespace Core::structuring
