/*
 * Formats time stamps with fractions of a second and lays out records of several lines behind a
 * prefix. formatTime turns fraction directives into markers, lets strftime expand the rest and
 * then puts the digits where the markers are. PrefixedFormatter formats the main text first, then
 * the prefix and indentation with the record's failure details set aside, and finally joins them
 * line by line.
 */
#include "Core/Logging/PrefixedFormatter.hpp"

#include <cstdio>

#include "Core/Logging/log_record.hpp"
#include "Core/Logging/time_format.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/TextTools/utf8.hpp"

namespace Core::Logging {

namespace {

// A fraction directive is carried through strftime as this marker followed
// by its digit count, so the strftime result can be kept for a whole second.
constexpr char fraction_marker = '\x01';

// "%S.%3f" becomes "%S.", the marker and "3"; a plain "%f" gets the digit 6.
std::string mark_fractions(std::string_view datefmt) {
    std::string out;
    for (size_t i = 0; i < datefmt.size(); ++i) {
        if (datefmt[i] != '%') {
            out += datefmt[i];
            continue;
        }
        // An escaped percent sign is copied as a pair, so that the "f" in "%%f" is not taken for a
        // fraction.
        if (i + 1 < datefmt.size() && datefmt[i + 1] == '%') {
            out += "%%";
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < datefmt.size() && datefmt[j] >= '0' && datefmt[j] <= '9') ++j;
        if (j < datefmt.size() && datefmt[j] == 'f') {
            size_t digits = 6;
            if (j > i + 1) {
                digits = 0;
                // Stops once the number exceeds 6, so a long run of digits cannot overflow:
                // "%123f" reaches 12, stops and is cut to 6.
                for (size_t k = i + 1; k < j && digits <= 6; ++k)
                    digits = digits * 10 + static_cast<size_t>(datefmt[k] - '0');
                if (digits > 6) digits = 6;
            }
            out += fraction_marker;
            out += static_cast<char>('0' + digits);
            i = j;
            continue;
        }
        // For other directives only the percent sign is copied here; the following rounds copy the
        // rest.
        out += '%';
    }
    return out;
}

size_t visible_width(std::string_view text) {
    return TextTools::char_count(TextTools::strip_ansi(text));
}

}  // namespace

PreciseTimeFormatter::PreciseTimeFormatter(std::optional<std::string> fmt,
                                           std::optional<std::string> datefmt,
                                           std::string_view style)
    : Formatter(std::move(fmt), std::move(datefmt), style) {}

std::string PreciseTimeFormatter::formatTime(const LogRecord& record,
                                             const std::optional<std::string>& datefmt) const {
    // Integer division splits the time: 1234567891 ns gives 1 second and 234567 microseconds.
    auto seconds = static_cast<std::time_t>(record.created_ns / 1000000000);
    auto micros = static_cast<int>((record.created_ns % 1000000000) / 1000);
    char fraction[8];
    if (!datefmt) {
        std::snprintf(fraction, sizeof fraction, ".%03d", micros / 1000);
        return detail::strftime_local("%Y-%m-%d %H:%M:%S", seconds) + fraction;
    }
    std::snprintf(fraction, sizeof fraction, "%06d", micros);
    const std::string& stamp = detail::strftime_local(mark_fractions(*datefmt), seconds);
    std::string out;
    out.reserve(stamp.size() + 6);
    for (size_t i = 0; i < stamp.size(); ++i) {
        if (stamp[i] == fraction_marker && i + 1 < stamp.size()) {
            // Takes the leading digits, so the fraction is cut and not rounded: "078999" with 3
            // digits gives "078".
            out.append(fraction, static_cast<size_t>(stamp[i + 1] - '0'));
            ++i;
        } else {
            out += stamp[i];
        }
    }
    return out;
}

PrefixedFormatter::PrefixedFormatter(std::optional<std::string> fmt,
                                     std::optional<std::string> prefix, std::string indent,
                                     bool color, std::optional<std::string> datefmt,
                                     std::string_view style)
    : PreciseTimeFormatter(std::move(fmt), datefmt, style), color_(color) {
    // A null pointer stands for "no prefix" or "no indentation", which format tests before use.
    if (prefix && !prefix->empty())
        prefix_ = std::make_unique<PreciseTimeFormatter>(*prefix, datefmt, style);
    if (!indent.empty()) indent_ = std::make_unique<Formatter>(indent, datefmt, style);
}

std::string PrefixedFormatter::format(LogRecord& record) const {
    // Must run while the record still holds its failure and stack, so that they appear in the main
    // text.
    std::string main = PreciseTimeFormatter::format(record);

    // The prefix and indentation formats must not append the failure and
    // the stack a second time; other handlers still get them afterwards.
    std::string stack_info = std::exchange(record.stack_info, {});
    std::string exc_text = std::exchange(record.exc_text, {});
    std::exception_ptr exc_info = std::exchange(record.exc_info, nullptr);
    std::string prefix, indent;
    try {
        if (prefix_) prefix = prefix_->format(record);
        if (indent_) indent = indent_->format(record);
    } catch (...) {
        record.stack_info = std::move(stack_info);
        record.exc_text = std::move(exc_text);
        record.exc_info = std::move(exc_info);
        throw;
    }
    record.stack_info = std::move(stack_info);
    record.exc_text = std::move(exc_text);
    record.exc_info = std::move(exc_info);

    // Only the main text is stripped; the prefix and the indentation keep their escape sequences.
    if (!color_) main = TextTools::strip_ansi(main);
    // Width is counted without escape sequences, so coloured prefixes align too. With the prefix
    // "[INFO] " and an indentation of two spaces, further lines start with 7 + 2 = 9 spaces.
    std::string continuation(visible_width(prefix), ' ');
    continuation += indent;
    std::string out = prefix + indent;
    out.reserve(out.size() + main.size());
    for (char c : main) {
        out += c;
        if (c == '\n') out += continuation;
    }
    return out;
}

}  // namespace Core::Logging
