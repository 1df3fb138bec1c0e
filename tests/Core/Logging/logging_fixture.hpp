#pragma once
// Restores the root logger and re-enables every logger after a test that
// configures logging for the whole process.

#include <gtest/gtest.h>

#include "Core/Logging/handler.hpp"
#include "Core/Logging/logger.hpp"

namespace Core::Logging::testing {

class RootLoggingTest : public ::testing::Test {
  protected:
    void TearDown() override {
        Logger& root = root_logger();
        for (const auto& h : root.handlers()) h->close();
        root.clearHandlers();
        root.clearFilters();
        root.setLevel(WARNING);
        for (const auto& name : logger_names()) get_logger(name).disabled = false;
    }
};

}  // namespace Core::Logging::testing
