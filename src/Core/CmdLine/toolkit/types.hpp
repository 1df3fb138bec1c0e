#pragma once
/// Parameter types of the toolkit: they turn the text given on the command
/// line (or in an environment variable) into the value the callback gets.

#include <memory>
#include <string>

#include "Core/value.hpp"

namespace Core::CmdLine::toolkit {

class Context;
class Parameter;

class ParamType {
  public:
    virtual ~ParamType() = default;
    /// The type's name ("text", "boolean", "path").
    virtual std::string name() const = 0;
    /// The placeholder shown in help ("TEXT", "FILE").
    virtual std::string metavar() const;
    /// Converts `value`; a bad value fails with BadParameter (see `fail`).
    virtual Value convert(const Value& value, const Parameter* param, const Context* ctx) const = 0;

  protected:
    [[noreturn]] void fail(std::string message, const Parameter* param, const Context* ctx) const;
};

using ParamTypePtr = std::shared_ptr<const ParamType>;

/// Any text.
ParamTypePtr string_type();
/// On/off words: 1/0, true/false, yes/no, on/off, in any case.
ParamTypePtr bool_type();
/// A whole number.
ParamTypePtr int_type();

}  // namespace Core::CmdLine::toolkit
