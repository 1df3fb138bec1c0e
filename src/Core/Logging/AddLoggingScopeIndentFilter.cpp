/*
 * Repeats the indentation text once per logging scope level and stores the text and the level in
 * the record.
 */
#include "Core/Logging/AddLoggingScopeIndentFilter.hpp"

#include "Core/Logging/log_record.hpp"
#include "Core/Logging/logging_scope.hpp"

namespace Core::Logging {

// size_field_ reads the member record_field_, as the parameter is already moved from;
// record_field_ must therefore stay declared before it.
AddLoggingScopeIndentFilter::AddLoggingScopeIndentFilter(std::string indent,
                                                         std::string record_field, std::string name)
    : Filter(std::move(name)),
      indent_(std::move(indent)),
      record_field_(std::move(record_field)),
      size_field_(record_field_ + "_size") {}

bool AddLoggingScopeIndentFilter::filter(LogRecord& record) const {
    int level = logging_scope();
    std::string indent;
    // A negative level counts as 0, since the cast would turn it into a huge size.
    indent.reserve(indent_.size() * static_cast<size_t>(level > 0 ? level : 0));
    for (int i = 0; i < level; ++i) indent += indent_;
    record.set_field(record_field_, Value(std::move(indent)));
    record.set_field(size_field_, Value(level));
    return true;
}

}  // namespace Core::Logging
