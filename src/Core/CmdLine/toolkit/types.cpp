/*
 * Implements the text, boolean and integer parameter types. Each convert returns a value that
 * already has the right kind unchanged, and otherwise works on its text form. Boolean and integer
 * words that do not fit go through the shared fail, which throws BadParameter and so never returns
 * to convert.
 */
#include "Core/CmdLine/toolkit/types.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Core/CmdLine/toolkit/errors.hpp"

namespace Core::CmdLine::toolkit {

std::string ParamType::metavar() const {
    std::string upper = name();
    // The unsigned char parameter matters: std::toupper is undefined for negative values other
    // than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

void ParamType::fail(std::string message, const Parameter* param, const Context* ctx) const {
    throw BadParameter(std::move(message), ctx, param);
}

namespace {

class StringType : public ParamType {
  public:
    std::string name() const override { return "text"; }
    Value convert(const Value& value, const Parameter*, const Context*) const override {
        return value.is_text() ? value : Value(to_string(value));
    }
};

class BoolType : public ParamType {
  public:
    std::string name() const override { return "boolean"; }
    Value convert(const Value& value, const Parameter* param, const Context* ctx) const override {
        if (value.is_bool()) return value;
        std::string word = to_string(value);
        std::string lower = word;
        // For a word of blanks only, the first erase empties it; the second search then returns
        // npos, and npos + 1 wraps to 0, which is a valid position in an empty string.
        lower.erase(0, lower.find_first_not_of(" \t"));
        lower.erase(lower.find_last_not_of(" \t") + 1);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") return true;
        if (lower == "0" || lower == "false" || lower == "no" || lower == "off") return false;
        // The message quotes the word as given, before trimming and lower-casing.
        fail(repr(word) + " is not a valid boolean.", param, ctx);
    }
};

class IntType : public ParamType {
  public:
    std::string name() const override { return "integer"; }
    Value convert(const Value& value, const Parameter* param, const Context* ctx) const override {
        if (value.is_int()) return value;
        std::string text = to_string(value);
        int64_t number = 0;
        // from_chars accepts neither leading blanks nor a plus sign, and stops at the first
        // character that does not fit: "12a" ends before the "a" and is refused. A number beyond
        // 64 bits sets ec.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
            fail(repr(text) + " is not a valid integer.", param, ctx);
        }
        return number;
    }
};

}  // namespace

ParamTypePtr string_type() {
    // The types hold no state, so one instance, made on the first call, serves all callers.
    static const auto type = std::make_shared<StringType>();
    return type;
}

ParamTypePtr bool_type() {
    static const auto type = std::make_shared<BoolType>();
    return type;
}

ParamTypePtr int_type() {
    static const auto type = std::make_shared<IntType>();
    return type;
}

}  // namespace Core::CmdLine::toolkit
