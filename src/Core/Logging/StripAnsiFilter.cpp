#include "Core/Logging/StripAnsiFilter.hpp"

#include "Core/Logging/log_record.hpp"
#include "Core/TextTools/strip_ansi.hpp"

namespace Core::Logging {

StripAnsiFilter::StripAnsiFilter(std::string name) : Filter(std::move(name)) {}

bool StripAnsiFilter::filter(LogRecord& record) const {
    // Hyperlinks first (a configuration value's source is one), so that their
    // parameters and address do not stay behind as text.
    record.set_msg(TextTools::strip_ansi(record.msg()));
    return true;
}

}  // namespace Core::Logging
