#pragma once
/// `LinePrefix`: what an echo state puts in front of each new line.

#include <string>

namespace Halvern::detail::vyr {

/// A prefix object: its truth value says whether new lines are indented, its
/// text form is the indentation.
class LinePrefix {
  public:
    virtual ~LinePrefix() = default;
    /// Whether new lines get the prefix.
    virtual explicit operator bool() const = 0;
    /// The prefix's text.
    virtual std::string str() const = 0;
};

}  // namespace Halvern::detail::vyr
