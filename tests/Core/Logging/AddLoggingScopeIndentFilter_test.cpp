/*
 * Checks that AddLoggingScopeIndentFilter writes an indent text and its level into each record,
 * following the scope depth of the thread that runs the filter.
 */
#include "Core/Logging/AddLoggingScopeIndentFilter.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/Logging/logging_scope.hpp"

namespace Core::Logging {
namespace {

std::pair<std::string, Value> fields_of_record(const AddLoggingScopeIndentFilter& filter) {
    LogRecord record("t", INFO, "m", {}, std::source_location::current());
    EXPECT_TRUE(filter.filter(record));
    return {to_string(*record.field("indent")), *record.field("indent_size")};
}

TEST(AddLoggingScopeIndentFilter, IndentsByTheLoggingThreadsLevel) {
    AddLoggingScopeIndentFilter filter("  ", "indent");
    EXPECT_EQ(fields_of_record(filter), (std::pair<std::string, Value>{"", 0}));
    // The guards need names: an unnamed one would be destroyed at once and its level given back.
    // Three open scopes times two spaces make the six expected below.
    auto one = logging_scope.scope();
    auto two = logging_scope.scope();
    auto three = logging_scope.scope();
    EXPECT_EQ(fields_of_record(filter), (std::pair<std::string, Value>{"      ", 3}));
    std::pair<std::string, Value> other_thread;
    // The new thread starts at level 0 although this one holds three scopes. Joining before the
    // comparison makes the result ready to read.
    std::thread([&] { other_thread = fields_of_record(filter); }).join();
    EXPECT_EQ(other_thread, (std::pair<std::string, Value>{"", 0}));
}

}  // namespace
}  // namespace Core::Logging
