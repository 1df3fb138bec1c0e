#include "Core/Inspect/src_info.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Core::Inspect {
namespace probe {

SrcInfo where_am_i() { return call_src_info(); }
const int WHERE_AM_I_LINE = __LINE__ - 1;

SrcInfo report_for_caller(std::source_location where = std::source_location::current()) {
    return call_src_info(false, where);
}

// Kept out of line, with work after the call, so that it has a call frame of
// its own in optimised builds too; the call stands lines below the first line
// of the definition.
const int DEFINITION_OF_ME_LINE = __LINE__ + 1;
[[gnu::noinline]] void definition_of_me(SrcInfo& out) {
    // A line between the first line of the definition and the call.
    out = call_src_info(true);
}

template <class T>
SrcInfo in_a_template(T) {
    return call_src_info(true);
}

int plain_function(int x) { return x * 7 + 3; }
const int PLAIN_FUNCTION_LINE = __LINE__ - 1;

struct Functor {
    void operator()() const {}
};

std::function<int(int)> make_lambda() {
    return [](int x) { return x + 1; };
}

}  // namespace probe

namespace {

TEST(SrcInfoTest, TextForm) {
    const struct {
        SrcInfo info;
        std::string expected;
    } cases[] = {
        {{.filename = "/src/tools/logs",
          .func_name = "get_log_file",
          .line_no = 12,
          .module_name = "tools.logs"},
         "tools.logs.get_log_file (/src/tools/logs:12)"},
        {{.func_name = "get_log_file", .module_name = "tools.logs"}, "tools.logs.get_log_file"},
        {{.func_name = "f", .module_name = "m"}, "m.f"},
        {{.filename = "x", .func_name = "f", .line_no = 0, .module_name = "m"}, "m.f (x)"},
        {{.filename = "x", .func_name = "f", .line_no = 3}, "f (x:3)"},
        {{.filename = "", .func_name = "f", .line_no = 3, .module_name = ""}, "f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.info.str(), c.expected);
        EXPECT_EQ(to_string(c.info), c.expected);
    }
}

TEST(SrcInfoTest, CallSrcInfoNamesTheCallingFunctionAndLine) {
    SrcInfo info = probe::where_am_i();
    EXPECT_EQ(info.func_name, "where_am_i");
    EXPECT_EQ(info.module_name, "Core.Inspect.probe");
    EXPECT_EQ(info.line_no, probe::WHERE_AM_I_LINE);
    ASSERT_TRUE(info.filename);
    EXPECT_TRUE(info.filename->ends_with("src_info_test.cpp"));
    EXPECT_EQ(info.str(), "Core.Inspect.probe.where_am_i (" + *info.filename + ":" +
                              std::to_string(probe::WHERE_AM_I_LINE) + ")");
}

TEST(SrcInfoTest, AHelperReportsItsCaller) {
    SrcInfo info = probe::report_for_caller();
    const int line = __LINE__ - 1;
    EXPECT_EQ(info.func_name, "TestBody");
    EXPECT_EQ(info.line_no, line);
}

TEST(SrcInfoTest, AtFunctionDefinitionGivesItsFirstLine) {
    SrcInfo info;
    probe::definition_of_me(info);
    EXPECT_EQ(info.func_name, "definition_of_me");
    EXPECT_EQ(info.module_name, "Core.Inspect.probe");
    ASSERT_TRUE(info.filename);
    EXPECT_TRUE(info.filename->ends_with("src_info_test.cpp"));
    EXPECT_EQ(info.line_no, probe::DEFINITION_OF_ME_LINE);
}

TEST(SrcInfoTest, ATemplateIsNamedWithoutItsArguments) {
    // Each compiler adds the template's arguments to the signature its own way.
    SrcInfo info = probe::in_a_template(1);
    EXPECT_EQ(info.func_name, "in_a_template");
    EXPECT_EQ(info.module_name, "Core.Inspect.probe");
}

TEST(SrcInfoTest, FunctionDeclarations) {
    SrcInfo lambda = func_decl_src_info(probe::make_lambda());
    EXPECT_EQ(lambda.func_name, "<lambda>");
    EXPECT_EQ(lambda.module_name, "Core.Inspect.probe.make_lambda");
    EXPECT_EQ(lambda.filename, std::nullopt);
    EXPECT_EQ(lambda.line_no, std::nullopt);

    EXPECT_EQ(func_decl_src_info(probe::Functor{}).str(), "Core.Inspect.probe.Functor");

    for (const SrcInfo& plain :
         {func_decl_src_info(&probe::plain_function),
          func_decl_src_info(std::function<int(int)>(&probe::plain_function))}) {
#ifdef _WIN32
        // A function the platform cannot name is told by its address.
        EXPECT_TRUE(plain.func_name.starts_with("<function at ")) << plain.func_name;
#else
        // Named by the exported symbols or, failing them, the program's own
        // symbol table (this test program exports none of its functions).
        EXPECT_EQ(plain.func_name, "plain_function");
        EXPECT_EQ(plain.module_name, "Core.Inspect.probe");
#endif
        // File and line from the program's line tables.
        ASSERT_TRUE(plain.filename);
        EXPECT_EQ(*plain.filename, "tests/Core/Inspect/src_info_test.cpp");
        EXPECT_EQ(plain.line_no, probe::PLAIN_FUNCTION_LINE);
    }

    // An address that no line table covers (data): no file and no line.
    static const char not_code[] = "data";
    SrcInfo data = detail::function_address_src_info(not_code);
    EXPECT_EQ(data.filename, std::nullopt);
    EXPECT_EQ(data.line_no, std::nullopt);
}

}  // namespace
}  // namespace Core::Inspect
