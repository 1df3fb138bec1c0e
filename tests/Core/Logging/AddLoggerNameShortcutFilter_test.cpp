/*
 * Checks how AddLoggerNameShortcutFilter shortens a logger's name into a record field, by a number
 * of trailing parts, by a maximum size or by both.
 */
#include "Core/Logging/AddLoggerNameShortcutFilter.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/log_record.hpp"

namespace Core::Logging {
namespace {

TEST(AddLoggerNameShortcutFilter, KeepsTheLastPartsAndCutsToASize) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> part_count, max_size;
        const char* expected;
    };
    // The size limit applies after the parts are cut and includes the dots: with 2 and 10,
    // "...entry-p" is three dots plus seven characters. Zero means no limit, just like an absent
    // value. The dots appear only when parts were dropped, so a plain size cut gives "veruv".
    const Case cases[] = {
        {"veruvizaver.entry-point.extract", 2, std::nullopt, "...entry-point.extract"},
        {"veruvizaver.cmdline", 2, std::nullopt, "veruvizaver.cmdline"},
        {"veruvizaver.entry-point.extract", 2, 10, "...entry-p"},
        {"veruvizaver.entry-point.extract", 0, 0, "veruvizaver.entry-point.extract"},
        {"veruvizaver.entry-point.extract", std::nullopt, 5, "veruv"},
        {"a.b.c", 1, std::nullopt, "...c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddLoggerNameShortcutFilter filter("short", "...", "", c.part_count, c.max_size);
        LogRecord record(c.name, INFO, "m", {}, std::source_location::current());
        EXPECT_TRUE(filter.filter(record));
        EXPECT_EQ(to_string(*record.field("short")), c.expected);
    }
}

}  // namespace
}  // namespace Core::Logging
