/*
 * Turns a log record into text from a format that is parsed once and then replayed for each
 * record. The constructor has compile() split the format into pieces, each with literal text and
 * at most one placeholder, so a malformed format fails at construction and not while logging.
 * format() first stores the message, and the time when asctime is named, in the record;
 * formatMessage() then reads them back through append_field(). Failure text and stack information
 * follow on further lines. Formatting changes the record but not the formatter.
 */
#include "Core/Logging/formatter.hpp"

#include <cstdio>
#include <vector>

#include "Core/Logging/log_record.hpp"
#include "Core/Logging/percent_spec.hpp"
#include "Core/Logging/time_format.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace detail {

// Placeholders are resolved to these values while the format is compiled, so that formatting a
// record switches on a number instead of comparing names. Custom stands for a name outside the
// table in field_of(), Other for one that is in the table but is fetched from the record by name.
enum class Field {
    Custom,
    Name,
    Msg,
    Message,
    Levelno,
    Levelname,
    Pathname,
    Filename,
    Module,
    FuncName,
    Lineno,
    Created,
    Msecs,
    RelativeCreated,
    Asctime,
    Thread,
    ThreadName,
    Process,
    ProcessName,
    Other,
};

struct Piece {
    std::string literal;  ///< text before the placeholder
    // False only for text after the last placeholder; formatMessage() then appends the literal
    // alone.
    bool has_field = false;
    Field field = Field::Custom;
    std::string name;
    Conversion conversion;
};

struct CompiledFormat {
    std::vector<Piece> pieces;
    bool uses_time = false;
};

namespace {

Field field_of(std::string_view name) {
    static const std::pair<std::string_view, Field> fields[] = {
        {"name", Field::Name},
        {"msg", Field::Msg},
        {"message", Field::Message},
        {"levelno", Field::Levelno},
        {"levelname", Field::Levelname},
        {"pathname", Field::Pathname},
        {"filename", Field::Filename},
        {"module", Field::Module},
        {"funcName", Field::FuncName},
        {"lineno", Field::Lineno},
        {"created", Field::Created},
        {"msecs", Field::Msecs},
        {"relativeCreated", Field::RelativeCreated},
        {"asctime", Field::Asctime},
        {"thread", Field::Thread},
        {"threadName", Field::ThreadName},
        {"process", Field::Process},
        {"processName", Field::ProcessName},
        {"args", Field::Other},
        {"exc_info", Field::Other},
        {"exc_text", Field::Other},
        {"stack_info", Field::Other},
    };
    for (const auto& [n, f] : fields)
        if (n == name) return f;
    // An unknown name is not an error yet: whether the record has such a field shows only when
    // append_field() looks it up.
    return Field::Custom;
}

[[noreturn]] void invalid_format(std::string_view fmt) {
    throw ValueError("Invalid format " + repr(fmt) + " for '%' style");
}

// Example: "100%% %(name)s!" gives two pieces, the literal "100% " with the field name, then the
// literal "!" without a field.
CompiledFormat compile(std::string_view fmt) {
    CompiledFormat compiled;
    Piece piece;
    size_t pos = 0;
    bool any_field = false;
    while (pos < fmt.size()) {
        size_t percent = fmt.find('%', pos);
        if (percent == std::string_view::npos) {
            piece.literal.append(fmt.substr(pos));
            break;
        }
        piece.literal.append(fmt.substr(pos, percent - pos));
        pos = percent + 1;
        if (pos < fmt.size() && fmt[pos] == '%') {
            piece.literal += '%';
            ++pos;
            continue;
        }
        if (pos >= fmt.size() || fmt[pos] != '(') invalid_format(fmt);
        size_t close = fmt.find(')', pos);
        if (close == std::string_view::npos) invalid_format(fmt);
        piece.name = std::string(fmt.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        try {
            piece.conversion = parse_conversion(fmt, pos);
        } catch (const ValueError&) {
            invalid_format(fmt);
        }
        piece.has_field = true;
        piece.field = field_of(piece.name);
        if (piece.field == Field::Asctime) compiled.uses_time = true;
        any_field = true;
        compiled.pieces.push_back(std::move(piece));
        // The move leaves has_field and field set, so without this reset the text after the last
        // placeholder would repeat that field.
        piece = Piece{};
    }
    // Placeholders count here, not pieces: an empty text, plain words and "100%%" are all refused.
    if (!any_field) invalid_format(fmt);
    if (!piece.literal.empty()) compiled.pieces.push_back(std::move(piece));
    return compiled;
}

void append_field(std::string& out, const Piece& piece, const LogRecord& r) {
    const Conversion& c = piece.conversion;
    switch (piece.field) {
        case Field::Name:
            return append_converted(out, c, r.name);
        case Field::Msg:
            return append_converted(out, c, r.msg());
        case Field::Message:
            return append_converted(out, c, std::string_view(r.message));
        case Field::Levelno:
            return append_converted(out, c, std::int64_t{r.levelno});
        case Field::Levelname:
            return append_converted(out, c, r.levelname);
        case Field::Pathname:
            return append_converted(out, c, r.pathname);
        case Field::Filename:
            return append_converted(out, c, r.filename());
        case Field::Module:
            return append_converted(out, c, r.module());
        case Field::FuncName:
            return append_converted(out, c, r.funcName());
        case Field::Lineno:
            return append_converted(out, c, std::int64_t{r.lineno});
        case Field::Created:
            return append_converted(out, c, r.created);
        case Field::Msecs:
            return append_converted(out, c, r.msecs);
        case Field::RelativeCreated:
            return append_converted(out, c, r.relativeCreated);
        case Field::Asctime:
            return append_converted(out, c, std::string_view(r.asctime));
        case Field::Thread:
            return append_converted(out, c, static_cast<std::int64_t>(r.thread));
        case Field::ThreadName:
            return append_converted(out, c, r.threadName);
        case Field::Process:
            return append_converted(out, c, static_cast<std::int64_t>(r.process));
        case Field::ProcessName:
            return append_converted(out, c, r.processName);
        case Field::Other:
            return append_converted(out, c, r.get(piece.name));
        case Field::Custom: {
            const Value* v = r.field(piece.name);
            if (!v) throw KeyError(repr(piece.name));
            return append_converted(out, c, *v);
        }
    }
}

}  // namespace

}  // namespace detail

// An fmt that is given but empty is not replaced by the default, so it reaches compile() and is
// refused there.
Formatter::Formatter(std::optional<std::string> fmt, std::optional<std::string> datefmt,
                     std::string_view style)
    : fmt_(fmt ? std::move(*fmt) : std::string("%(message)s")), datefmt_(std::move(datefmt)) {
    if (style != "%") throw ValueError("Style must be one of: %");
    compiled_ = std::make_unique<const detail::CompiledFormat>(detail::compile(fmt_));
}

// Defined here because unique_ptr needs the complete CompiledFormat to delete it, and the header
// only declares that type.
Formatter::~Formatter() = default;

bool Formatter::usesTime() const noexcept { return compiled_->uses_time; }

// Reads message and asctime as they stand in the record, so format() has to set them first.
std::string Formatter::formatMessage(const LogRecord& record) const {
    std::string out;
    out.reserve(fmt_.size() + record.message.size() + 48);
    for (const auto& piece : compiled_->pieces) {
        out += piece.literal;
        if (piece.has_field) detail::append_field(out, piece, record);
    }
    return out;
}

std::string Formatter::formatTime(const LogRecord& record,
                                  const std::optional<std::string>& datefmt) const {
    // The division keeps whole seconds only; the milliseconds come from the record's msecs below.
    auto seconds = static_cast<std::time_t>(record.created_ns / 1000000000);
    if (datefmt) return detail::strftime_local(*datefmt, seconds);
    const std::string& stamp = detail::strftime_local("%Y-%m-%d %H:%M:%S", seconds);
    std::string s;
    s.reserve(stamp.size() + 4);
    s += stamp;
    char ms[8];
    // The cast drops the fraction and the padding keeps three digits: 7.9 gives ",007".
    std::snprintf(ms, sizeof ms, ",%03d", static_cast<int>(record.msecs));
    return s += ms;
}

std::string Formatter::formatException(const std::exception_ptr& error) const {
    std::string text = describe_failure(error);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string Formatter::formatStack(std::string_view stack_info) const {
    return std::string(stack_info);
}

std::string Formatter::format(LogRecord& record) const {
    record.message = record.getMessage();
    if (usesTime()) record.asctime = formatTime(record, datefmt_);
    std::string s = formatMessage(record);
    // The text is cached in the record, so a second formatter given the same record reuses it and
    // its own formatException() is not called.
    if (record.exc_info && record.exc_text.empty())
        record.exc_text = formatException(record.exc_info);
    if (!record.exc_text.empty()) {
        // Avoids a blank line when the message already ends in a line break.
        if (!s.ends_with('\n')) s += '\n';
        s += record.exc_text;
    }
    if (!record.stack_info.empty()) {
        if (!s.ends_with('\n')) s += '\n';
        s += formatStack(record.stack_info);
    }
    return s;
}

}  // namespace Core::Logging
