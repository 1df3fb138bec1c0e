#pragma once
/// Call traces captured where a failure is made and rendered on demand.

#include <string>
#include <vector>

namespace Core {

class StackTrace {
public:
    StackTrace() = default;
    /// The calls on the current thread's stack, leaving out the innermost
    /// `skip` frames besides this function's own.
    static StackTrace capture(int skip = 0);

    bool empty() const noexcept { return frames_.empty(); }
    /// One line per frame, innermost last: "  at <function> (<module>+<offset>)".
    std::string to_string() const;

private:
    std::vector<void*> frames_;
};

}  // namespace Core
