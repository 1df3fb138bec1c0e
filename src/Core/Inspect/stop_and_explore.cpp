/*
 * Records where a stop was made while the exception is being built, then passes its variables to
 * the handler's caller before printing that place.
 */
#include "Core/Inspect/stop_and_explore.hpp"

#include "Core/Inspect/inject_context.hpp"
#include "Core/console_stream.hpp"

namespace Core::Inspect {

StopAndExplore::StopAndExplore(Context context, std::source_location where)
    : Error(""), context_(std::move(context)), src_info_(call_src_info(false, where)) {}

namespace detail {

void explore(const StopAndExplore& stop, Context& caller) {
    inject_context(stop.context(), caller);
    ConsoleStream& out = stdout_stream();
    // Stays alive until the function returns, so both lines and the flush happen under one hold of
    // the stream.
    auto hold = out.lock();
    out.write_line("StopAndExplore was thrown in function " + stop.src_info().str() + ".");
    out.write_line(
        "You can now explore local and global variables available at the point of exception "
        "raising.");
    out.flush();
}

}  // namespace detail

}  // namespace Core::Inspect
