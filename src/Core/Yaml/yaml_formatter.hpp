#pragma once
/// `YamlFormatter`: the YAML writer with fixed quoting and indentation rules
/// that configurations are shown with, end-of-line comments included.
///
///     Mapping m{{"name", "x"}, {"list", Sequence{1, 2}}};
///     yaml_formatter().dumps(m);
///     // name: 'x'
///     // list:
///     //     - 1
///     //     - 2
///
/// Block layout (indent > 0): entries of a nested mapping stand `indent`
/// columns in from their parent key; a sequence item's dash stands `indent`
/// columns in from the parent key and the item's content `indent` + 2
/// columns in (the dashes of a sequence at the top stand in column 0); a
/// mapping or sequence that is an item of a sequence starts on the line
/// after its dash, at the item's content column. Empty mappings and
/// sequences are written as {} and []. Flow layout (indent 0): the whole
/// document in flow style, every mapping in braces. Keys keep their order.
///
/// Values: a confidential value is written as its plain value (hiding is the
/// caller's business); a path, a decimal and a UUID are written as their
/// text (a UUID in its hyphenated form), like any other text. Texts
/// go in single quotes when `quote_values` is set, otherwise plain where the
/// plain form reads back as the same text (also for YAML 1.1 readers: yes,
/// on, 0b1, 1_000, 2024-01-02 are quoted), else in single quotes. Text keys
/// are plain by the same rule unless `quote_keys` is set. A text with line
/// breaks or other characters that single quotes cannot carry goes in double
/// quotes with escapes (bytes that are not UTF-8 become \xNN escapes and do
/// not read back as the same bytes). null, true, false, integers, floats
/// (1.0, 1.0e+16, .inf, -.inf, .nan) are written as YAML 1.2 writes them,
/// also as keys; dates and date-times as YAML timestamps (2024-01-02,
/// 2024-01-02 03:04:05+01:00); tuples and sets as sequences. Anything else
/// (times of day, records, objects) fails with Error "Cannot represent {}
/// object: {!r}" naming its class and representation.
///
/// A key longer than 1024 bytes as written is written in the explicit
/// "? key" form in block layout.
///
/// End-of-line comments of comment-carrying containers (Core/Yaml/commented)
/// are written after the value of their entry or item (after "key:" or "-"
/// when the value is a mapping or sequence): a blank and the stored text when
/// it begins with "#", the text as stored when it begins with blanks. Each
/// line break in a stored text ends the line; the following lines are
/// written at the entry's column, an empty one empty, others made comments
/// ("# " in front) when they are not. In flow layout an entry with a comment
/// ends its line.

#include <optional>
#include <string>

#include "Core/value.hpp"

namespace Core::Yaml {

/// The settings of the YAML writer.
struct YamlFormatterSettings {
    std::optional<int> indent;  ///< absent: 4; 0: flow layout
    bool quote_keys = false;
    bool quote_values = true;
};

class YamlFormatter {
  public:
    /// Fails with ValueError for a negative indent.
    explicit YamlFormatter(int indent = 4, bool quote_keys = false, bool quote_values = true);

    int indent() const noexcept { return indent_; }
    bool quote_keys() const noexcept { return quote_keys_; }
    bool quote_values() const noexcept { return quote_values_; }

    /// The YAML text of `obj`, ending with a line break.
    std::string dumps(const Value& obj) const;

  private:
    int indent_;
    bool quote_keys_;
    bool quote_values_;
};

/// A new writer; an absent indent means 4.
YamlFormatter yaml_formatter(std::optional<int> indent = std::nullopt, bool quote_keys = false,
                             bool quote_values = true);

}  // namespace Core::Yaml
