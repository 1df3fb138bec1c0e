#include "Core/Logging/StripAnsiFilter.hpp"

#include "Core/Logging/log_record.hpp"
#include "Core/TextTools/strip_ansi.hpp"

namespace Core::Logging {

StripAnsiFilter::StripAnsiFilter(std::string name) : Filter(std::move(name)) {}

bool StripAnsiFilter::filter(LogRecord& record) const {
    record.set_msg(TextTools::_strip_ansi(record.msg()));
    return true;
}

}  // namespace Core::Logging
