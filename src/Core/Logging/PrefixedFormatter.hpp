#pragma once
/// Formatters with precise time stamps and with a prefix before every line.

#include <memory>
#include <optional>
#include <string>

#include "Core/Logging/formatter.hpp"

namespace Core::Logging {

/// A formatter whose time stamps carry fractions of a second: in `datefmt`,
/// "%f" and "%Nf" stand for the microseconds cut to N digits (N = 0 gives
/// nothing); without a date format the stamp is "2024-01-02 12:34:56.078".
class PreciseTimeFormatter : public Formatter {
  public:
    explicit PreciseTimeFormatter(std::optional<std::string> fmt = std::nullopt,
                                  std::optional<std::string> datefmt = std::nullopt,
                                  std::string_view style = "%");

    std::string formatTime(const LogRecord& record,
                           const std::optional<std::string>& datefmt) const override;
};

/// Formats a record by the main format, then puts the text of the prefix
/// format and of the indentation format before the first line, and spaces as
/// wide as the visible prefix plus the indentation before every further line.
///
///     PrefixedFormatter("%(message)s", "%(indent)s");  // the "raw" console format
class PrefixedFormatter : public PreciseTimeFormatter {
  public:
    /// `prefix` absent or empty: no prefix; `indent` empty: no indentation.
    /// With `color` false, escape sequences are removed from the main text.
    PrefixedFormatter(std::optional<std::string> fmt, std::optional<std::string> prefix,
                      std::string indent = {}, bool color = true,
                      std::optional<std::string> datefmt = std::nullopt,
                      std::string_view style = "%");

    std::string format(LogRecord& record) const override;

  private:
    std::unique_ptr<PreciseTimeFormatter> prefix_;
    std::unique_ptr<Formatter> indent_;
    bool color_;
};

}  // namespace Core::Logging
