/*
 * Cuts a copy of the logger name down to its last dotted parts, then to a maximal number of
 * characters, and stores it in a record field.
 */
#include "Core/Logging/AddLoggerNameShortcutFilter.hpp"

#include <vector>

#include "Core/Logging/log_record.hpp"
#include "Core/TextTools/utf8.hpp"

namespace Core::Logging {

AddLoggerNameShortcutFilter::AddLoggerNameShortcutFilter(std::string record_field,
                                                         std::string prefix, std::string name,
                                                         std::optional<std::int64_t> part_count,
                                                         std::optional<std::int64_t> max_size)
    : Filter(std::move(name)),
      record_field_(std::move(record_field)),
      prefix_(std::move(prefix)),
      part_count_(part_count),
      max_size_(max_size) {}

bool AddLoggerNameShortcutFilter::filter(LogRecord& record) const {
    std::string result(record.name);
    if (part_count_ && *part_count_ > 0) {
        std::vector<size_t> dots;
        for (size_t i = 0; i < result.size(); ++i)
            if (result[i] == '.') dots.push_back(i);
        auto parts = static_cast<std::int64_t>(dots.size()) + 1;
        // For the name "a.b.c" and a part count of 2, dots is {1, 3}, so the kept text starts at
        // dots[2 - 2] + 1 = 2 and gives "b.c" after the prefix. Having more parts than the count
        // also means at least that many dots, which keeps the index in range.
        if (parts > *part_count_)
            result =
                prefix_ + result.substr(dots[dots.size() - static_cast<size_t>(*part_count_)] + 1);
    }
    // Runs last, so the prefix counts towards the limit and a long name loses its end.
    if (max_size_ && *max_size_ > 0) {
        // The first max_size characters (not bytes).
        result.resize(TextTools::first_chars(result, static_cast<size_t>(*max_size_)).size());
    }
    record.set_field(record_field_, Value(std::move(result)));
    return true;
}

}  // namespace Core::Logging
