#pragma once
/// The exploration stop: `StopAndExplore` stops a run at a chosen point and
/// carries the variables that the stopping code names there;
/// `handle_stop_and_explore` takes the stop, hands those variables to its
/// caller and says where the stop was made.
///
///     Context explored;
///     handle_stop_and_explore(explored, [] {
///         Core::Value answer = 42;
///         throw StopAndExplore(get_context({}, {{"answer", &answer}}));
///     });
///     // explored.locals holds "answer"; standard output says where.
///
/// Run under a debugger ("catch throw" in gdb), the stop also halts in the
/// stopping function's own frame, where all its variables can be seen.

#include <source_location>
#include <utility>

#include "Core/Inspect/context.hpp"
#include "Core/Inspect/src_info.hpp"
#include "Core/error.hpp"

namespace Core::Inspect {

/// An ordinary failure (with an empty message) that stops the run for
/// exploration.
class StopAndExplore : public Error {
  public:
    /// A stop made at `where` (the place of the throw by default) with the
    /// variables the stopping code names. A helper that stops on behalf of
    /// its caller passes its caller's location. (For a throw that spans
    /// several lines the compiler may give any of them; name the variables
    /// first and throw on one line.)
    explicit StopAndExplore(Context context = {},
                            std::source_location where = std::source_location::current());

    /// The variables of the function that made the stop.
    const Context& context() const noexcept { return context_; }
    /// Where the stop was made.
    const SrcInfo& src_info() const noexcept { return src_info_; }

  private:
    Context context_;
    SrcInfo src_info_;
};

namespace detail {
/// Hands the stop's variables to `caller` and prints where it was made.
void explore(const StopAndExplore& stop, Context& caller);
}  // namespace detail

/// Runs `body`. A `StopAndExplore` leaving it ends there: its context is
/// written into `caller` (`inject_context`) and standard output gets
/// "StopAndExplore was thrown in function {src_info}." and "You can now
/// explore local and global variables available at the point of exception
/// raising.". Any other failure travels on unchanged.
template <class Body>
void handle_stop_and_explore(Context& caller, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const StopAndExplore& stop) {
        detail::explore(stop, caller);
    }
}

}  // namespace Core::Inspect
