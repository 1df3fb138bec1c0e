#pragma once
/// The failure family: every failure of the system is an exception derived
/// from `BaseError`, which carries a message, an optional cause (the failure
/// it was raised because of) and the call trace captured where it was made.
///
/// `Error` is the ordinary failure; the categories below it mirror the kinds
/// of failure the rest of the system names. `UserBreak` (a console interrupt)
/// and `ExitRequest` (a request to end the process) are not ordinary failures.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/stack_trace.hpp"
#include "Core/theme.hpp"

namespace Core {

/// Root of all failures of the system.
class BaseError : public std::exception {
  public:
    explicit BaseError(std::string message = {}, std::exception_ptr cause = nullptr);

    /// The failure's text form (what the user or a log sees).
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    /// The failure this one was raised because of, or null.
    const std::exception_ptr& cause() const noexcept { return cause_; }
    void set_cause(std::exception_ptr cause) noexcept { cause_ = std::move(cause); }
    /// Where the failure was made.
    const StackTrace& trace() const noexcept { return trace_; }
    /// Takes over the call trace of another failure (one made while that
    /// failure was handled, in its place).
    void set_trace(StackTrace trace) noexcept { trace_ = std::move(trace); }

    /// The styled-type test: a type that declares a theme at type level
    /// overrides this and returns it (an empty theme counts).
    virtual const Theme* type_theme() const noexcept { return nullptr; }

  protected:
    /// For types whose text form differs from their message.
    void set_text(std::string text) { text_ = std::move(text); }

  private:
    std::string message_;
    std::string text_;
    std::exception_ptr cause_;
    StackTrace trace_;
};

/// An ordinary failure.
class Error : public BaseError {
  public:
    using BaseError::BaseError;
};

/// Declares a failure type `Name` derived from `Base` (which may be a
/// qualified name) with the base's constructors.
#define CORE_DECLARE_ERROR(Name, Base) \
    class Name : public Base {         \
        using base_type = Base;        \
                                       \
      public:                          \
        using base_type::base_type;    \
    }

CORE_DECLARE_ERROR(RuntimeError, Error);
CORE_DECLARE_ERROR(ValueError, Error);
CORE_DECLARE_ERROR(TypeError, Error);
CORE_DECLARE_ERROR(LookupError, Error);
CORE_DECLARE_ERROR(KeyError, LookupError);
CORE_DECLARE_ERROR(IndexError, LookupError);
CORE_DECLARE_ERROR(AssertionError, Error);
CORE_DECLARE_ERROR(NotImplementedError, RuntimeError);
CORE_DECLARE_ERROR(CodecError, ValueError);
CORE_DECLARE_ERROR(XmlParserError, Error);

/// A file system failure; carries the operating system's error number and
/// the path concerned when known.
class OSError : public Error {
  public:
    OSError(std::string message, int error_number = 0, std::string filename = {},
            std::exception_ptr cause = nullptr);
    int error_number() const noexcept { return errno_; }
    const std::string& filename() const noexcept { return filename_; }

    /// The failure for a failed system call: "[Errno N] strerror: 'path'".
    static OSError from_errno(int error_number, std::string_view filename = {});

  private:
    int errno_;
    std::string filename_;
};

/// A failure that holds several member failures (each with its own causes).
class ErrorGroup : public Error {
  public:
    ErrorGroup(std::string message, std::vector<std::exception_ptr> members,
               std::exception_ptr cause = nullptr);
    const std::vector<std::exception_ptr>& members() const noexcept { return members_; }

  private:
    std::vector<std::exception_ptr> members_;
};

/// The user interrupted the process from the console (Ctrl-C).
class UserBreak : public BaseError {
  public:
    UserBreak() : BaseError("") {}
};

/// A request to end the process with an exit code; caught only in `main`.
class ExitRequest : public BaseError {
  public:
    explicit ExitRequest(int code) : BaseError(""), code_(code) {}
    int code() const noexcept { return code_; }

  private:
    int code_;
};

/// The type name of a failure for descriptions, e.g. "Core::ValueError";
/// failures from outside the family give their dynamic type's name.
std::string error_type_name(const std::exception& e);
/// Same for a stored failure; "unknown failure" when it is not a std::exception.
std::string error_type_name(const std::exception_ptr& e);

/// The failure's text form (what() of a std::exception, else empty).
std::string error_text(const std::exception_ptr& e);

/// The failure as a BaseError when it is one, else null. The pointer stays
/// valid as long as `e` is held.
const BaseError* as_base_error(const std::exception_ptr& e) noexcept;

/// The failure as the given type when it is one, else null.
template <class T>
const T* error_cast(const std::exception_ptr& e) noexcept {
    if (!e) return nullptr;
    try {
        std::rethrow_exception(e);
    } catch (const T& t) {
        return &t;
    } catch (...) {
    }
    return nullptr;
}

/// The cause chain of a failure: the failure itself, its cause, the cause's
/// cause and so on, outermost first. Only named causes count.
std::vector<std::exception_ptr> get_nested_exceptions_by_cause(const std::exception_ptr& e);

/// The full description of a failure that leaves the program: for each
/// failure of the cause chain, root cause first, its type name, text and call
/// trace, linked by "The above failure was the direct cause of the
/// following failure:".
std::string describe_failure(const std::exception_ptr& e);

}  // namespace Core
