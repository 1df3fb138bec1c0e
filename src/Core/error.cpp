/*
 * Builds the error objects, which carry a message, an optional cause and the call trace of their
 * construction, and turns caught exceptions into text. The inspecting functions take an
 * exception_ptr and rethrow it locally to reach the object inside. The full report follows the
 * causes from the outermost failure inwards, then prints them in reverse, joining type name, text
 * and trace for each.
 */
#include "Core/error.hpp"

#include <cstring>
#include <typeinfo>

#include "Core/Platform/demangle.hpp"

namespace Core {

// The text is copied from the stored message, not from the parameter, which has already been moved
// from. This relies on the message member being declared before the text member.
BaseError::BaseError(std::string message, std::exception_ptr cause)
    : message_(std::move(message)),
      text_(message_),
      cause_(std::move(cause)),
      trace_(StackTrace::capture(1)) {}

namespace {

// Number 9 with the name "<stdin>" gives "[Errno 9] Bad file descriptor: '<stdin>'" on Linux;
// without a name the text ends after the description.
std::string os_error_text(int error_number, std::string_view filename) {
    std::string text =
        "[Errno " + std::to_string(error_number) + "] " + std::strerror(error_number);
    if (!filename.empty()) {
        text += ": '";
        text += filename;
        text += "'";
    }
    return text;
}

}  // namespace

OSError::OSError(std::string message, int error_number, std::string filename,
                 std::exception_ptr cause)
    : Error(std::move(message), std::move(cause)),
      errno_(error_number),
      filename_(std::move(filename)) {}

OSError OSError::from_errno(int error_number, std::string_view filename) {
    return OSError(os_error_text(error_number, filename), error_number, std::string(filename));
}

// Members are kept apart from the cause: the walk along causes below does not enter them.
ErrorGroup::ErrorGroup(std::string message, std::vector<std::exception_ptr> members,
                       std::exception_ptr cause)
    : Error(std::move(message), std::move(cause)), members_(std::move(members)) {}

std::string error_type_name(const std::exception& e) {
    return Platform::demangle(typeid(e).name());
}

std::string error_type_name(const std::exception_ptr& e) {
    if (!e) return "None";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return error_type_name(ex);
    } catch (...) {
    }
    return "unknown failure";
}

// Null and foreign exceptions both give an empty text, which makes the report leave out the colon
// after the type name.
std::string error_text(const std::exception_ptr& e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return {};
}

const BaseError* as_base_error(const std::exception_ptr& e) noexcept {
    return error_cast<BaseError>(e);
}

std::vector<std::exception_ptr> get_nested_exceptions_by_cause(const std::exception_ptr& e) {
    std::vector<std::exception_ptr> chain;
    std::exception_ptr current = e;
    while (current) {
        chain.push_back(current);
        const BaseError* base = as_base_error(current);
        // An exception of another kind has no cause to follow. It is already in the chain and
        // becomes its last entry.
        if (base == nullptr) break;
        current = base->cause();
        // A cause chain that loops back on itself ends where it repeats.
        for (const auto& seen : chain) {
            if (seen == current) {
                current = nullptr;
                break;
            }
        }
    }
    return chain;
}

std::string describe_failure(const std::exception_ptr& e) {
    std::vector<std::exception_ptr> chain = get_nested_exceptions_by_cause(e);
    std::string out;
    // Runs from the root cause to the outermost failure: for A caused by B, the block of B comes
    // first, then the linking sentence, then A. A null pointer gives an empty chain and so an
    // empty report.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) {
            out += "\nThe above failure was the direct cause of the following failure:\n\n";
        }
        out += "Traceback (most recent call last):\n";
        if (const BaseError* base = as_base_error(*it); base != nullptr && !base->trace().empty()) {
            out += base->trace().to_string(error_type_name(*it));
        } else {
            out += "  (no call trace)\n";
        }
        out += error_type_name(*it);
        std::string text = error_text(*it);
        if (!text.empty()) {
            out += ": ";
            out += text;
        }
        out += "\n";
    }
    return out;
}

}  // namespace Core
