/*
 * Turns a failure and its causes into a nested list of texts by walking the cause chain and
 * calling itself for the failures that wrappers and groups carry. A wrapped failure and the sole
 * member of a group continue the current list, while several members each open a list of their
 * own.
 */
#include "Core/nested_error_messages.hpp"

#include "Core/TextTools/rich_format.hpp"
#include "Core/UserError.hpp"

namespace Core {

namespace {

void append_all(Sequence& to, const Sequence& from) {
    for (const Value& v : from) to.push_back(v);
}

}  // namespace

Sequence nested_error_messages(const std::exception_ptr& exc, bool keep_markup) {
    auto plain = [keep_markup](std::string text) -> Value {
        if (keep_markup) return text;
        TextTools::RichFormatOptions options;
        options.no_color = true;
        return TextTools::rich_format(text, options);
    };
    Sequence messages;
    for (const std::exception_ptr& e : get_nested_exceptions_by_cause(exc)) {
        if (const auto* wrapped = error_cast<WrappedAsUserError>(e)) {
            messages.push_back(plain(wrapped->message()));
            append_all(messages, nested_error_messages(wrapped->exception(), keep_markup));
        } else if (const auto* group = error_cast<ErrorGroup>(e)) {
            messages.push_back(plain(group->message()));
            // A group "a" with the one member "x" gives ["a", "x"]; with members "x" and "y" it
            // gives ["a", ["x"], ["y"]]. A group without members adds just its message.
            if (group->members().size() == 1) {
                append_all(messages, nested_error_messages(group->members().front(), keep_markup));
            } else {
                for (const std::exception_ptr& member : group->members()) {
                    messages.push_back(nested_error_messages(member, keep_markup));
                }
            }
        } else {
            messages.push_back(plain(error_text(e)));
        }
    }
    return messages;
}

}  // namespace Core
