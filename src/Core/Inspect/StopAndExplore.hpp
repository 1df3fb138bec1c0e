#pragma once
/// `StopAndExplore`: a failure that stops a run at a chosen point and
/// carries the variables that the stopping code names, for exploration.

#include <source_location>

#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core::Inspect {

class StopAndExplore : public Error {
public:
    /// A stop with the variables that the stopping code names.
    explicit StopAndExplore(Mapping context = {},
                            std::source_location where = std::source_location::current())
        : Error(""), context_(std::move(context)), where_(where) {}

    /// The captured variables by name.
    const Mapping& context() const noexcept { return context_; }
    /// Where the stop was made.
    const std::source_location& where() const noexcept { return where_; }

private:
    Mapping context_;
    std::source_location where_;
};

}  // namespace Core::Inspect
