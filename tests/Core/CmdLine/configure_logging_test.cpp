// The logging-configuration layer: the options it declares, what it takes
// out of the call, the application name from the root context and the
// settings it hands on.
#include "Core/CmdLine/configure_logging.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Core/CmdLine/toolkit/command.hpp"
#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/console_stream.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/user_dirs.hpp"

namespace Core::CmdLine {
namespace {

// Keeps the text of each record it receives. format() is called for its effect on the record, so
// it has to come before record.message is read.
class Messages : public Logging::Handler {
  public:
    void emit(Logging::LogRecord& record) override {
        format(record);  // fills in the message
        texts.push_back(record.message);
    }
    std::vector<std::string> texts;
};

using Call = std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>;

/// A root context "prog" with a command context below it, the per-user
/// directories in a fresh directory, and the layer's messages kept.
class LoggingLayer : public ::testing::Test {
  protected:
    // The directories are redirected first, so that nothing a test does reaches the user's real
    // ones. The level lets debug messages through, and without propagation they stay out of the
    // root logger's handlers.
    void SetUp() override {
        for (const auto& [name, dir] : test_support::kFreshUserDirs) {
            env_.set(name, (temp_.path() / dir).string().c_str());
        }
        layer_log_.setLevel(Logging::DEBUG);
        layer_log_.propagate = false;
        layer_log_.addHandler(messages_);
    }
    // Loggers outlive the fixture, so what SetUp changed is put back. The root logger is reset as
    // well, because the layer under test may configure it; its handlers are closed while the list
    // still holds them.
    void TearDown() override {
        layer_log_.removeHandler(messages_);
        layer_log_.propagate = true;
        layer_log_.setLevel(Logging::NOTSET);
        Logging::Logger& root = Logging::root_logger();
        for (const auto& h : root.handlers()) h->close();
        root.clearHandlers();
        root.setLevel(Logging::WARNING);
    }

    /// Calls the wrapped callback in the command context with `kwargs`;
    /// gives what the body received.
    Mapping call(const DeclaredCallback& wrapped, Mapping kwargs) {
        CapturedStream out(stdout_stream(), false);
        Mapping seen;
        // The body writes through this pointer to a local, so it is valid only until this function
        // returns. If the body is not reached, the result stays empty.
        body_seen_ = &seen;
        wrapped.function(child_, kwargs);
        return seen;
    }

    // A callback without parameters of its own that copies the arguments it is given, which shows
    // what the layer left in them. It must be run through call(), which sets `body_seen_`.
    DeclaredCallback body() {
        return {[this](toolkit::Context&, Mapping& kwargs) -> Value {
                    *body_seen_ = kwargs;
                    return Value();
                },
                {},
                {},
                {}};
    }

    // Notes the name, author and version it is asked with, so the size of `calls_` tells how often
    // a log file was computed. The path lies in the fixture's own directory.
    Logging::GetFileFunction recording_log_file() {
        return [this](const std::string& app, const std::optional<std::string>& author,
                      const std::optional<std::string>& version) -> std::optional<std::string> {
            calls_.emplace_back(app, author, version);
            return (temp_.path() / "computed.log").string();
        };
    }

    // The order of these members matters: the environment settings go before the directory they
    // point into, and `child_` needs `root_`, which needs `command_`.
    test_support::TempDir temp_;
    test_support::ScopedEnv env_;
    Logging::Logger& layer_log_ = Logging::get_logger("Core.CmdLine.configure_logging");
    std::shared_ptr<Messages> messages_ = std::make_shared<Messages>();
    toolkit::Command command_{toolkit::CommandSpec{.name = "prog"}};
    toolkit::Context root_{command_, nullptr, "prog", {}};
    toolkit::Context child_{command_, &root_, "sub", {}};
    Mapping* body_seen_ = nullptr;
    std::vector<Call> calls_;
};

// Both ways of applying the layer, directly to a callback and through settings that give a
// decorator, must declare the same options.
TEST_F(LoggingLayer, DeclaresTheSixOptionsInOrder) {
    for (const DeclaredCallback& wrapped :
         {configure_logging(body()), configure_logging(LoggingLayerSettings{})(body())}) {
        std::vector<std::string> names;
        for (const ParamPtr& p : wrapped.params) names.push_back(p->name);
        EXPECT_EQ(names, (std::vector<std::string>{"debug_logging_config", "log_file",
                                                   "logging_config", "debug", "quiet", "verbose"}));
    }
}

TEST_F(LoggingLayer, TakesThePathsOutAndNamesTheApplicationOnce) {
    const DeclaredCallback wrapped = configure_logging(LoggingLayerSettings{
        .get_log_file = recording_log_file(), .app_author = "me", .app_version = "1.0"})(body());
    // This file is not created; the layer still reports its path and runs the body.
    const std::string missing = (temp_.path() / "missing.yaml").string();
    // The null log file makes the layer ask the function for one. Both path options are taken out,
    // and "x" passes through.
    Mapping seen = call(
        wrapped, Mapping{{"log_file", Value()}, {"logging_config", PathValue{missing}}, {"x", 1}});
    EXPECT_EQ(seen, (Mapping{{"x", 1}}));
    EXPECT_EQ(messages_->texts,
              (std::vector<std::string>{"Logging config file from CLI args: " + missing,
                                        "Application from prog_name: prog"}));
    ASSERT_EQ(calls_.size(), 1u);
    // The name is that of the root context, not the "sub" of the context the callback ran in.
    EXPECT_EQ(calls_[0], (Call{"prog", "me", "1.0"}));

    // A later call keeps the name and says nothing about it.
    messages_->texts.clear();
    seen = call(wrapped, Mapping{{"log_file", Value()}, {"logging_config", Value()}});
    EXPECT_EQ(seen, Mapping());
    EXPECT_EQ(messages_->texts,
              (std::vector<std::string>{"Logging config file from CLI args: None"}));
    // The name is found once, but the log file is computed anew for this call.
    EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(LoggingLayer, AGivenNameAndLogFileAreUsedAsTheyAre) {
    // With the name given there is no message about taking it from the root context.
    const DeclaredCallback wrapped = configure_logging_decorator(
        body(), {.get_log_file = recording_log_file(), .app_name = "tool"});
    call(wrapped, Mapping{{"log_file", PathValue{"given.log"}}, {"logging_config", Value()}});
    EXPECT_EQ(messages_->texts,
              (std::vector<std::string>{"Logging config file from CLI args: None"}));
    // The log file was given, so no function computes one.
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace Core::CmdLine
