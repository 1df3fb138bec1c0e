#pragma once
/// Failures of the command-line toolkit. Usage failures carry exit code 2 and
/// render themselves as the usage line, a hint and "Error: <message>".

#include <string>
#include <vector>

#include "Core/error.hpp"

namespace Core::CmdLine::toolkit {

class Context;
class Parameter;

/// A failure that the toolkit shows to the user itself; carries an exit code.
/// Its text form (`what()`) is the message as shown after "Error: ", so that
/// a failure that leaves the program is described with it: each type whose
/// `format_message` adds to the message sets its text in its constructor.
class ToolkitError : public Core::Error {
  public:
    explicit ToolkitError(std::string message, int exit_code = 1);
    int exit_code() const noexcept { return exit_code_; }
    /// The message as shown after "Error: ".
    virtual std::string format_message() const { return message(); }
    /// The whole text the toolkit shows for this failure.
    virtual std::string render() const;

  private:
    int exit_code_;
};

/// A wrong command line. Keeps the usage line and help hint of the context
/// in which it happened.
class UsageError : public ToolkitError {
  public:
    explicit UsageError(std::string message, const Context* ctx = nullptr);
    std::string render() const override;

  private:
    std::string usage_;
    std::string hint_;
};

/// A bad value for a parameter: "Invalid value for 'DEST_DIR': ...".
class BadParameter : public UsageError {
  public:
    BadParameter(std::string message, const Context* ctx = nullptr,
                 const Parameter* param = nullptr, std::string param_hint = {});
    std::string format_message() const override;

  protected:
    std::string param_hint_;
};

/// A required parameter is missing: "Missing argument 'DEST_DIR'.".
class MissingParameter : public BadParameter {
  public:
    MissingParameter(const Context* ctx, const Parameter* param);
    std::string format_message() const override;

  private:
    std::string param_type_;
};

/// An option that the command does not have: "No such option: -v", with
/// ". Did you mean --verbose?" for one close name or " (Possible options:
/// --verbose, --no-verbose)" for several.
class NoSuchOption : public UsageError {
  public:
    NoSuchOption(std::string option_name, std::vector<std::string> possibilities = {},
                 const Context* ctx = nullptr);
    std::string format_message() const override;
    const std::string& option_name() const noexcept { return option_name_; }

  private:
    std::string option_name_;
    std::vector<std::string> possibilities_;
};

/// An option used wrongly ("Option '--log-file' requires an argument.").
class BadOptionUsage : public UsageError {
  public:
    BadOptionUsage(std::string option_name, std::string message, const Context* ctx = nullptr);
};

/// The toolkit's abort: the user cancelled.
class Abort : public Core::RuntimeError {
  public:
    Abort() : Core::RuntimeError("") {}
};

/// Ends the run normally with an exit code (after a help display).
class Exit : public Core::RuntimeError {
  public:
    explicit Exit(int code = 0) : Core::RuntimeError(""), code_(code) {}
    int exit_code() const noexcept { return code_; }

  private:
    int code_;
};

}  // namespace Core::CmdLine::toolkit
