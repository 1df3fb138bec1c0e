// Kinds of line end and how mixed ones are refused.
#include "Core/App/detect_newline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Core::App {
namespace {

TEST(NewlineType, TextFormRepresentationAndOrder) {
    struct Case {
        NewlineType type;
        // Universal stands for no single line end, hence no value.
        std::optional<std::string_view> newline;
        const char* text;
    } cases[] = {
        {NewlineType::Unix, "\n", "Unix (LF)"},
        {NewlineType::Windows, "\r\n", "Windows (CR-LF)"},
        {NewlineType::Mac, "\r", "Mac (CR)"},
        {NewlineType::Universal, std::nullopt, "Universal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(newline(c.type), c.newline);
        EXPECT_EQ(to_string(c.type), c.text);
        EXPECT_EQ(repr(c.type), "NewlineType." + std::string(name(c.type)));
    }
    // Listed out of order on purpose, so that the sort has something to do.
    std::vector<NewlineType> types{NewlineType::Windows, NewlineType::Unix, NewlineType::Mac,
                                   NewlineType::Universal};
    // Uses the type's own less-than, which has to follow the names alphabetically, so Universal
    // comes between Mac and Unix.
    std::sort(types.begin(), types.end());
    std::vector<std::string> names;
    for (NewlineType t : types) names.emplace_back(name(t));
    EXPECT_EQ(names, (std::vector<std::string>{"Mac", "Universal", "Unix", "Windows"}));
}

TEST(DetectNewline, OneKind) {
    struct Case {
        const char* s;
        // No value when the text holds no line end that counts.
        std::optional<std::string_view> expected;
    } cases[] = {
        {"a\nb\n", "\n"},
        {"a\r\nb\r\n", "\r\n"},
        {"a\rb", "\r"},
        {"\n", "\n"},
        {"abc", std::nullopt},
        {"", std::nullopt},
        // An LF with a CR after it is no Unix line end, and that CR, with an
        // LF before it, no Mac one.
        {"a\n\rb", std::nullopt},
        {"a\r\n\rb", "\r\n"},
        {"a\r\n\r\n", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.s)));
        // In "a\r\n\rb" the CR LF counts as Windows; the CR after it follows an LF and is not
        // counted, so the kinds are not mixed.
        EXPECT_EQ(detect_newline(c.s), c.expected);
    }
}

TEST(DetectNewline, MixedKindsFail) {
    struct Case {
        // A view with an explicit length where a zero byte lies inside: the last row counts six
        // bytes, and its final CR, after that zero, is the Mac line end.
        std::string_view s;
        // When empty, the message leaves out the "in ..." part.
        const char* filename;
        const char* message;
    } cases[] = {
        {"a\nb\r\n", "", "Unambiguous newlines: Unix (LF) and Windows (CR-LF)"},
        {"a\r\nb\rc\n", "", "Unambiguous newlines: Mac (CR), Unix (LF) and Windows (CR-LF)"},
        {"a\rb\n", "conf.yaml", "Unambiguous newlines in conf.yaml: Mac (CR) and Unix (LF)"},
        // Bytes that are no valid text are looked at the same way.
        {std::string_view("\xFF\r\n\xFE\0\r", 6), "",
         "Unambiguous newlines: Mac (CR) and Windows (CR-LF)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            detect_newline(c.s, c.filename);
            ADD_FAILURE() << "no failure";
        } catch (const UnambiguousNewlines& e) {
            // The kinds are named in a fixed order, Mac, Unix, Windows, whatever their order in
            // the text: the second row meets CR LF first and still names Mac first.
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace
}  // namespace Core::App
