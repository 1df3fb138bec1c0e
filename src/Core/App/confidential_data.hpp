#pragma once
/// Confidential values: values that work as their plain value everywhere
/// but show as "********" wherever data is hidden before it is displayed or
/// logged. A confidential value is a `Core::Value` with a `Confidential`
/// marker that knows its hidden form; `hide_confidential` replaces every
/// confidential value in nested data by that form.
///
///     Value password = ConfidentialStr("s3cret");
///     password.as_text();                        // "s3cret"
///     Value option = ConfidentialFormat("--password={}", {password});
///     to_string(option);                         // "--password=s3cret"
///     to_string(hide_confidential(option));      // "--password=********"

#include <memory>
#include <string>
#include <string_view>

#include "Core/value.hpp"

namespace Core::App {

/// Base of confidential values whose text form, and the text form of whose
/// hidden form, are texts. A derived kind defines `confidential_to_str`.
class ConfidentialConvertibleToStr : public Confidential {
  public:
    /// The text of the value `plain` carrying this marker: its hidden text
    /// when `hide` is on, its real text when it is off.
    virtual Value confidential_to_str(const Value& plain, bool hide) const = 0;
    /// `confidential_to_str` with hiding on.
    Value hide(const Value& plain) const override;
};

/// A confidential text: the text itself in every use; hidden, "********".
Value ConfidentialStr(std::string text);

/// A confidential Windows path ("/" becomes "\"); hidden, the path "********".
Value ConfidentialPath(std::string_view path);
/// A confidential path of any flavour; hidden, the path "********".
Value ConfidentialPath(PathValue path);

/// A confidential text formatted from a brace template (see
/// `format_template`) with positional and named arguments. Its text is
/// formatted with the arguments as given; its hidden form with the arguments
/// passed through `hide_confidential`.
Value ConfidentialFormat(std::string format, Sequence args = {}, Mapping kwargs = {});

class CfgSrcDict;

/// A confidential configuration: a `ConfigDict` made from `entries` and
/// `source` by the rules of `ConfigDict` in every use; hidden, an object
/// whose text form and representation are "{********}".
Value ConfidentialConfigDict(const Value& entries = Mapping(),
                             std::shared_ptr<CfgSrcDict> source = nullptr);

/// A copy of `value` in which every confidential value, however deeply
/// nested in mappings, sequences and record fields, is replaced by its hidden
/// form. A confidential container given as the whole value is rebuilt with
/// the confidential values inside it hidden.
Value hide_confidential(const Value& value);

}  // namespace Core::App
