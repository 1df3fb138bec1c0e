/*
 * Checks how captured stack frames become text a person can read. Most of the cases feed
 * hand-written frames to format_stack_frames, so the results don't depend on compiler or platform.
 * The last two tests capture real traces and compare their innermost line. Frames are given
 * innermost first and printed outermost first, so the place of the failure is the last line of the
 * text.
 */
#include "Core/stack_trace.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Core {
namespace {

// Library headers that the hand-written frames name as their files. Frames from them are expected
// to vanish or to be folded, not to be printed one by one.
const std::string kStdFunction = "/usr/include/c++/12/bits/std_function.h";
const std::string kInvoke = "/usr/include/c++/12/bits/invoke.h";

// Builds a frame marked as inlined into the next one of the list, its caller. Frames written as
// plain braces leave that mark at its default.
StackFrame inlined(std::string function, std::string file, int line) {
    return StackFrame{
        .function = std::move(function), .file = std::move(file), .line = line, .inlined = true};
}

// What the platform gives for a failure in a run of the program: the loader
// and the C library outside main, std::function calls between the
// program's and the framework's own.
const std::vector<StackFrame> kProgramRun = {
    inlined("Core::Error::BaseError(std::__cxx11::basic_string<char, std::char_traits<char>, "
            "std::allocator<char> >, std::__exception_ptr::exception_ptr)",
            "src/Core/error.hpp", 54),
    {"zazodeverovev::cli::force_error_command(Core::CmdLine::toolkit::Context&, Core::Mapping&)",
     "src/zazodeverovev/cli/force_error.cpp", 9},
    {"std::_Function_handler<Core::Value (Core::CmdLine::toolkit::Context&, Core::Mapping&), "
     "Core::Value (*)(Core::CmdLine::toolkit::Context&, Core::Mapping&)>::_M_invoke(std::_Any_"
     "data const&, Core::CmdLine::toolkit::Context&, Core::Mapping&)",
     kStdFunction, 290},
    // A lambda inlined into std::function's handler: its debug information
    // says only "operator()"; the handler's template arguments tell whose.
    inlined("operator()", "src/zazodeverovev/cli/group.cpp", 41),
    inlined("Core::Value std::__invoke_impl<Core::Value, "
            "zazodeverovev::cli::wrap(Core::Callback)::<lambda()>&>(std::__invoke_other, "
            "zazodeverovev::cli::wrap(Core::Callback)::<lambda()>&)",
            kInvoke, 61),
    inlined("_M_invoke", kStdFunction, 290),
    {"std::_Function_handler<Core::Value (), "
     "zazodeverovev::cli::wrap(Core::Callback)::{lambda()#1}>::_M_invoke(std::_Any_data const&)",
     kStdFunction, 290},
    {"Core::CmdLine::handling_exceptions(std::function<Core::Value ()> const&)",
     "src/Core/CmdLine/handle_exceptions.cpp", 10},
    {"Core::run_main(std::function<void ()> const&)", "./src/Core/run_main.cpp", 10},
    {"zazodeverovev::cli::main(int, char**)", "src/zazodeverovev/cli/main.cpp", 20},
    {"main", "src/vyr/build_zazodeverovev/entry_point.cpp", 5},
    {"__libc_start_call_main", "../sysdeps/nptl/libc_start_call_main.h", 58},
    {"__libc_start_main", "", 0},
    {"_start", "", 0},
    {},
};

// In the first case the nameless frame and the start-up code outside main go, and so does the
// BaseError constructor. run_main and handling_exceptions stand next to each other between frames
// of the program and become "2 frames of Core". The std::function frames leave no line at all, but
// the handler's template arguments turn the bare "operator()" at group.cpp:41 into "lambda in
// zazodeverovev::cli::wrap".
TEST(StackTraceTest, FormatsFramesAPersonReads) {
    // Standard library algorithms, unlike std::function calls, leave a line with their count:
    // __sort and __insertion_sort make "2 frames", the lone _M_fill "1 frame". Frames of Core are
    // folded under narrower conditions. A single run_main between main and ns::work is printed,
    // and so are the two Logger frames, because no frame of the program lies further in.
    const struct {
        std::string title;
        // Innermost first. Without a main, the start-up code has to be recognised by other means,
        // and a missing file is not enough for that: ns::run and ns::work have neither file nor
        // line and must still appear.
        std::vector<StackFrame> frames;
        std::string text;
    } cases[] = {
        {"a run of the program", kProgramRun,
         "  at main (src/vyr/build_zazodeverovev/entry_point.cpp:5)\n"
         "  at zazodeverovev::cli::main (src/zazodeverovev/cli/main.cpp:20)\n"
         "  ... 2 frames of Core\n"
         "  at lambda in zazodeverovev::cli::wrap (src/zazodeverovev/cli/group.cpp:41)\n"
         "  at zazodeverovev::cli::force_error_command "
         "(src/zazodeverovev/cli/force_error.cpp:9)\n"},
        {"standard algorithms fold into one line for each run",
         {{"ns::sort_all(std::vector<int>&)::{lambda(int, int)#1}::operator()(int, int) const",
           "src/ns/sort.cpp", 7},
          {"void std::__insertion_sort<int*, ns::Less>(int*, int*, ns::Less)",
           "/usr/include/c++/12/bits/stl_algo.h", 1809},
          {"void std::__sort<int*, ns::Less>(int*, int*, ns::Less)",
           "/usr/include/c++/12/bits/stl_algo.h", 1950},
          {"ns::sort_all(std::vector<int>&)", "src/ns/sort.cpp", 9},
          {"std::vector<int, std::allocator<int> >::_M_fill(int)", "", 0},
          {"ns::fill()", "src/ns/fill.cpp", 3},
          {"main", "src/main.cpp", 2}},
         "  at main (src/main.cpp:2)\n"
         "  at ns::fill (src/ns/fill.cpp:3)\n"
         "  ... 1 frame of the standard library\n"
         "  at ns::sort_all (src/ns/sort.cpp:9)\n"
         "  ... 2 frames of the standard library\n"
         "  at lambda in ns::sort_all (src/ns/sort.cpp:7)\n"},
        {"the framework's frames fold only between the program's, two or more",
         {{"Core::Logging::Logger::make_record(int)", "src/Core/Logging/logger.cpp", 190},
          {"Core::Logging::Logger::info(char const*)", "src/Core/Logging/logger.cpp", 100},
          {"ns::work()", "src/ns/work.cpp", 8},
          {"Core::run_main(std::function<void ()> const&)", "src/Core/run_main.cpp", 10},
          {"main", "src/main.cpp", 2}},
         "  at main (src/main.cpp:2)\n"
         "  at Core::run_main (src/Core/run_main.cpp:10)\n"
         "  at ns::work (src/ns/work.cpp:8)\n"
         "  at Core::Logging::Logger::info (src/Core/Logging/logger.cpp:100)\n"
         "  at Core::Logging::Logger::make_record (src/Core/Logging/logger.cpp:190)\n"},
        {"a thread's start-up code, without main",
         {{"ns::work()", "src/ns/work.cpp", 4},
          {"std::thread::_State_impl<std::thread::_Invoker<std::tuple<void (*)()> > >::_M_run()",
           "/usr/include/c++/12/bits/std_thread.h", 244},
          {"execute_native_thread_routine", "", 0},
          {"start_thread", "./nptl/pthread_create.c", 442},
          {"clone3", "", 0}},
         "  at ns::work (src/ns/work.cpp:4)\n"},
        {"a C runtime's start-up code, whose main jumps to the program's; the frame "
         "between them has a symbol but no file",
         {{"zazodeverovev::cli::main(int, char**)", "src/zazodeverovev/cli/main.cpp", 18},
          {"register_frame_ctor", "", 0},
          {"WinMainCRTStartup", "mingw-w64-crt/crt/crtexe.c", 187},
          {}},
         "  at zazodeverovev::cli::main (src/zazodeverovev/cli/main.cpp:18)\n"},
        {"start-up code of a program without line tables keeps the program's frames",
         {{"ns::work()", "", 0},
          {"ns::run()", "", 0},
          {"__libc_start_call_main", "../sysdeps/nptl/libc_start_call_main.h", 58},
          {"__libc_start_main", "../csu/libc-start.c", 360},
          {"_start", "", 0}},
         "  at ns::run\n"
         "  at ns::work\n"},
        {"a lambda inlined straight into the function that defines it",
         {inlined("operator()", "src/ns/run.cpp", 12),
          {"ns::run(int)", "src/ns/run.cpp", 14},
          {"main", "src/main.cpp", 2}},
         "  at main (src/main.cpp:2)\n"
         "  at ns::run (src/ns/run.cpp:14)\n"
         "  at lambda in ns::run (src/ns/run.cpp:12)\n"},
        {"names without files or lines, and frames without names",
         {{"ns::leaf()", "src/ns/leaf.cpp", 0},
          {},
          {"archive_read_next_header", "", 0},
          {"main", "", 0}},
         "  at main\n"
         "  at archive_read_next_header\n"
         "  at ns::leaf (src/ns/leaf.cpp)\n"},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Core::Error is the failure's type for all cases, though the first alone has a
        // constructor frame of it.
        EXPECT_EQ(format_stack_frames(c.frames, "Core::Error"), c.text);
    }
}

TEST(StackTraceTest, LeavesOutTheConstructionOfTheFailure) {
    // A failure made in another class's constructor: the failure's own
    // constructors go, the other class's stays.
    const std::vector<StackFrame> frames = {
        inlined("Core::UserError::UserError(std::string)", "src/Core/UserError.hpp", 30),
        {"Core::WrappedAsUserError::WrappedAsUserError(std::exception_ptr)",
         "src/Core/UserError.cpp", 12},
        {"ns::RelPath::RelPath(std::string)", "src/ns/rel_path.cpp", 33},
        {"ns::read()", "src/ns/read.cpp", 5},
    };
    // The same frames are formatted for three failure types, and the type decides how many of the
    // innermost go. For WrappedAsUserError its own constructor goes together with the UserError
    // one that runs inside it. For UserError the outer constructor stays, since it belongs to
    // another class. An empty type removes nothing. RelPath::RelPath stays in all three, so being
    // a constructor is not reason enough to be dropped.
    const struct {
        std::string failure_type, text;
    } cases[] = {
        {"Core::WrappedAsUserError",
         "  at ns::read (src/ns/read.cpp:5)\n"
         "  at ns::RelPath::RelPath (src/ns/rel_path.cpp:33)\n"},
        {"Core::UserError",
         "  at ns::read (src/ns/read.cpp:5)\n"
         "  at ns::RelPath::RelPath (src/ns/rel_path.cpp:33)\n"
         "  at Core::WrappedAsUserError::WrappedAsUserError (src/Core/UserError.cpp:12)\n"},
        {"",
         "  at ns::read (src/ns/read.cpp:5)\n"
         "  at ns::RelPath::RelPath (src/ns/rel_path.cpp:33)\n"
         "  at Core::WrappedAsUserError::WrappedAsUserError (src/Core/UserError.cpp:12)\n"
         "  at Core::UserError::UserError (src/Core/UserError.hpp:30)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure_type);
        EXPECT_EQ(format_stack_frames(frames, c.failure_type), c.text);
    }
    // Inherited constructors are named after the class that declares them.
    EXPECT_EQ(format_stack_frames({inlined("Core::(anonymous namespace)::TestError::BaseError("
                                           "std::string)",
                                           "src/Core/error.hpp", 54),
                                   {"ns::f()", "src/ns/f.cpp", 3}},
                                  "Core::(anonymous namespace)::TestError"),
              "  at ns::f (src/ns/f.cpp:3)\n");
    // A failure type derived over several levels: each level's inherited
    // constructor is a frame, innermost the base's.
    EXPECT_EQ(format_stack_frames({inlined("Core::Error::BaseError", "src/Core/error.hpp", 58),
                                   inlined("Core::ValueError::BaseError", "src/Core/error.hpp", 72),
                                   {"Core::Logging::ConfigurationError::BaseError",
                                    "src/Core/Logging/dict_config.hpp", 43},
                                   {"ns::f()", "src/ns/f.cpp", 3}},
                                  "Core::Logging::ConfigurationError"),
              "  at ns::f (src/ns/f.cpp:3)\n");
}

// Kept out of line so that it has a frame of its own, with its own name, for the test to find. The
// line of the capture goes back through the reference.
[[gnu::noinline]] StackTrace capture_here(int& line) {
    // Holds the number of the next line, so the capture must follow directly; a line put between
    // them makes the test fail.
    line = __LINE__ + 1;
    StackTrace trace = StackTrace::capture();
    return trace;
}

TEST(StackTraceTest, ResolvesTheProgramsOwnFunctionsFilesAndLines) {
    int line = 0;
    // A statement of its own, because line must be set by the call before the expected text is
    // built from it.
    std::string text = capture_here(line).to_string();
    // capture_here is in an unnamed namespace, which the printed name leaves out. The path is
    // expected relative to the source tree.
    std::string last =
        "  at Core::capture_here (tests/Core/stack_trace_test.cpp:" + std::to_string(line) + ")\n";
    // Comparing the end of the text also shows that no frame of the capturing code itself comes
    // after capture_here.
    EXPECT_TRUE(text.ends_with(last)) << text;
    EXPECT_NE(text.find("  at main"), std::string::npos) << text;
    // Signs of frames that were not resolved or not filtered: placeholders, start-up code,
    // std::function's handler and raw addresses.
    for (const char* noise : {"??", "_start", "__libc_start", "_Function_handler", "0x"}) {
        EXPECT_EQ(text.find(noise), std::string::npos) << noise << " in\n" << text;
    }
}

TEST(StackTraceTest, NamesALambdaByTheFunctionThatDefinesIt) {
    int line = 0;
    // Declared outside the lambda, which returns nothing and stores its capture here.
    StackTrace trace;
    // Calling through std::function puts the library's handler between the lambda and the test, as
    // in the hand-written frames above, this time with the names a real build gives.
    std::function<void()> body = [&] {
        // As in capture_here, the capture has to stay on the very next line.
        line = __LINE__ + 1;
        trace = StackTrace::capture();
    };
    body();
    std::string text = trace.to_string();
    // The TEST macro makes a class named after suite and test, with the body as its member
    // TestBody, so that is the function that defines the lambda. Renaming the test means changing
    // this text.
    std::string last =
        "  at lambda in Core::StackTraceTest_NamesALambdaByTheFunctionThatDefinesIt_"
        "Test::TestBody (tests/Core/stack_trace_test.cpp:" +
        std::to_string(line) + ")\n";
    EXPECT_TRUE(text.ends_with(last)) << text;
}

}  // namespace
}  // namespace Core
