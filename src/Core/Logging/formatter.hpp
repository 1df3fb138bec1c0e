#pragma once
/// `Formatter`: turns a record into text by a format with "%(field)"
/// placeholders, such as "[%(asctime)s] %(thread)6d %(name)s: %(message)s",
/// and a strftime date format for `asctime`. A record with an attached
/// failure or stack information gets their text appended on further lines.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Core::Logging {

class LogRecord;
namespace detail {
struct CompiledFormat;
}

class Formatter {
  public:
    /// `fmt` defaults to "%(message)s"; `datefmt` absent gives
    /// "%Y-%m-%d %H:%M:%S" followed by ",mmm". Only the "%" style exists.
    /// Fails with ValueError for a malformed format, one without any field
    /// ("Invalid format 'x' for '%' style") or another style.
    explicit Formatter(std::optional<std::string> fmt = std::nullopt,
                       std::optional<std::string> datefmt = std::nullopt,
                       std::string_view style = "%");
    virtual ~Formatter();
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    /// The text of the record: sets `message` (and `asctime` when the format
    /// uses it), fills the format, then appends the failure's description
    /// (cached in `exc_text`) and the stack information. Fails with KeyError
    /// when the format names a field that the record lacks.
    virtual std::string format(LogRecord& record) const;
    /// The record's creation time in local time by `datefmt`.
    virtual std::string formatTime(const LogRecord& record,
                                   const std::optional<std::string>& datefmt) const;
    /// The description of an attached failure, without a final line break.
    virtual std::string formatException(const std::exception_ptr& error) const;
    virtual std::string formatStack(std::string_view stack_info) const;

    /// The format filled from the record's fields as they are.
    std::string formatMessage(const LogRecord& record) const;
    /// Whether the format names `asctime`.
    bool usesTime() const noexcept;

    const std::string& fmt() const noexcept { return fmt_; }
    const std::optional<std::string>& datefmt() const noexcept { return datefmt_; }

  private:
    std::string fmt_;
    std::optional<std::string> datefmt_;
    std::unique_ptr<const detail::CompiledFormat> compiled_;
};

}  // namespace Core::Logging
