/*
 * Captures a log event when the call is made and answers lookups on it afterwards. The constructor
 * takes the time, thread and source location at once, while the base file name, module, function
 * name and formatted message are worked out on request. The record borrows the caller's template
 * and arguments until a setter replaces them with storage of its own. Added fields live in a small
 * list beside the standard ones, and `get` serves both by name.
 */
#include "Core/Logging/log_record.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/percent_format.hpp"
#include "Core/Logging/platform.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace {

using Clock = std::chrono::system_clock;

// Zero point of `relativeCreated`, taken during static initialisation: a record made 2.5 seconds
// later gets 2500.0.
const std::int64_t start_ns =
    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
// Static initialisation runs on the main thread.
const std::thread::id main_thread = std::this_thread::get_id();
std::atomic<int> thread_counter{0};

// The default name is made on a thread's first use of this function, so numbers follow the order
// of first use and not of thread start. A thread that calls `set_thread_name` first still uses up
// a number, because the default is built before it is replaced.
std::string& thread_name_storage() {
    thread_local std::string name = std::this_thread::get_id() == main_thread
                                        ? std::string("MainThread")
                                        : "Thread-" + std::to_string(++thread_counter);
    return name;
}

// Names that `set_field` refuses. Each needs its own branch in `get`, since `has` answers true for
// them without looking further.
constexpr std::array<std::string_view, 22> standard_fields{
    "name",       "msg",    "args",       "message", "levelno",     "levelname", "pathname",
    "filename",   "module", "funcName",   "lineno",  "created",     "msecs",     "relativeCreated",
    "asctime",    "thread", "threadName", "process", "processName", "exc_info",  "exc_text",
    "stack_info",
};

Value text_or_none(std::string_view text) { return text.empty() ? Value() : Value(text); }

}  // namespace

// `threadName` in a record is a view of this string, so a thread must not be renamed while one of
// its records is still in use.
void set_thread_name(std::string name) { thread_name_storage() = std::move(name); }

LogRecord::LogRecord(std::string_view name_, int level, std::string_view msg,
                     std::span<const Value> args, const std::source_location& where,
                     std::exception_ptr exc_info_, std::string stack_info_)
    : name(name_),
      levelno(level),
      levelname(standard_level_name(level)),
      pathname(where.file_name()),
      lineno(static_cast<int>(where.line())),
      thread(detail::os_thread_id()),
      threadName(thread_name_storage()),
      process(detail::os_process_id()),
      processName("MainProcess"),
      exc_info(std::move(exc_info_)),
      stack_info(std::move(stack_info_)),
      msg_(msg),
      args_(args),
      function_(where.function_name()) {
    created_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    created = static_cast<double>(created_ns) / 1e9;
    // Integer division drops the fraction: 123456789 ns past the full second gives 123.0.
    msecs = static_cast<double>((created_ns % 1000000000) / 1000000);
    relativeCreated = static_cast<double>(created_ns - start_ns) / 1e6;
    // A level such as 15 has no static name, so the text "Level 15" is kept in the record for the
    // view to point to.
    if (levelname.empty()) {
        levelname_storage_ = getLevelName(level);
        levelname = levelname_storage_;
    }
}

void LogRecord::set_msg(std::string text) {
    // The storage is filled before the view is taken; a view taken earlier would point to the old
    // text.
    msg_storage_ = std::move(text);
    msg_ = msg_storage_;
}

void LogRecord::set_args(std::vector<Value> args) {
    args_storage_ = std::move(args);
    args_ = args_storage_;
}

std::string_view LogRecord::filename() const noexcept {
    size_t slash = pathname.find_last_of("/\\");
    return slash == std::string_view::npos ? pathname : pathname.substr(slash + 1);
}

std::string_view LogRecord::module() const noexcept {
    std::string_view file = filename();
    // Only the last extension is removed: "a.test.cpp" gives "a.test".
    size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

std::string_view LogRecord::funcName() const noexcept {
    // "void ns::Class::method(int) const" -> "method": the name before the
    // parameter list, without scope, template arguments and return type.
    std::string_view sig = function_;
    size_t open = std::string_view::npos;
    int angle = 0;
    for (size_t i = 0; i < sig.size(); ++i) {
        char c = sig[i];
        // A "(" counts only outside template arguments, so in "void run<void (*)(int)>(int)" the
        // scan stops at the last one.
        if (c == '<')
            ++angle;
        else if (c == '>' && angle > 0)
            --angle;
        else if (c == '(' && angle == 0) {
            // clang names an unnamed namespace "(anonymous namespace)" where
            // g++ writes "{anonymous}": a scope, not a parameter list.
            constexpr std::string_view anonymous = "(anonymous namespace)";
            if (sig.substr(i).starts_with(anonymous)) {
                i += anonymous.size() - 1;
                continue;
            }
            // The empty pair in `operator()` belongs to the name. In "S::operator()(int) const"
            // the scan steps over it and stops at the second "(", which leaves "S::operator()".
            if (sig.substr(0, i).ends_with("operator") && i + 1 < sig.size() && sig[i + 1] == ')') {
                ++i;
                continue;
            }
            open = i;
            break;
        }
    }
    // If no parameter list was found, `open` is still npos and the whole signature is used.
    std::string_view head = sig.substr(0, open);
    // Trailing template arguments are cut at the matching "<", found by counting backwards: "int
    // pick<Box<int>>" becomes "int pick".
    if (head.ends_with('>')) {
        int depth = 0;
        for (size_t i = head.size(); i-- > 0;) {
            if (head[i] == '>')
                ++depth;
            else if (head[i] == '<' && --depth == 0) {
                head = head.substr(0, i);
                break;
            }
        }
    }
    // Runs after both cuts, so a "::" among the parameters or trailing template arguments cannot
    // be taken for the scope. One in the return type does no harm: "std::string find" becomes
    // "string find" and then "find".
    size_t scope = head.rfind("::");
    if (scope != std::string_view::npos) head = head.substr(scope + 2);
    size_t space = head.rfind(' ');
    // The space in "operator bool" is part of the name and is kept, while in "int extract" it ends
    // the return type.
    if (space != std::string_view::npos && !head.substr(0, space).ends_with("operator"))
        head = head.substr(space + 1);
    while (!head.empty() && (head.front() == '*' || head.front() == '&')) head.remove_prefix(1);
    return head;
}

std::string LogRecord::getMessage() const {
    // Without arguments the template is not parsed, so "100% done" passes unchanged.
    if (args_.empty()) return std::string(msg_);
    return percent_format(msg_, args_);
}

bool LogRecord::is_standard_field(std::string_view field) noexcept {
    return std::find(standard_fields.begin(), standard_fields.end(), field) !=
           standard_fields.end();
}

void LogRecord::set_field(std::string_view field, Value value) {
    if (is_standard_field(field))
        throw KeyError("Attempt to overwrite " + repr(field) + " in LogRecord");
    // A repeated name replaces the value in place and keeps its position.
    for (auto& [name, v] : fields_) {
        if (name == field) {
            v = std::move(value);
            return;
        }
    }
    if (fields_.empty()) fields_.reserve(4);
    fields_.emplace_back(std::string(field), std::move(value));
}

// The pointer is valid only until another field is added, since the vector may then move its
// elements.
const Value* LogRecord::field(std::string_view field) const noexcept {
    for (const auto& [name, v] : fields_)
        if (name == field) return &v;
    return nullptr;
}

bool LogRecord::has(std::string_view field) const noexcept {
    return is_standard_field(field) || this->field(field) != nullptr;
}

Value LogRecord::get(std::string_view field) const {
    if (field == "name") return Value(name);
    if (field == "msg") return Value(msg_);
    if (field == "args")
        return Value(Sequence(std::vector<Value>(args_.begin(), args_.end()), SequenceKind::Tuple));
    if (field == "message") return Value(message);
    if (field == "levelno") return Value(levelno);
    if (field == "levelname") return Value(levelname);
    if (field == "pathname") return Value(pathname);
    if (field == "filename") return Value(filename());
    if (field == "module") return Value(module());
    if (field == "funcName") return Value(funcName());
    if (field == "lineno") return Value(lineno);
    if (field == "created") return Value(created);
    if (field == "msecs") return Value(msecs);
    if (field == "relativeCreated") return Value(relativeCreated);
    if (field == "asctime") return Value(asctime);
    if (field == "thread") return Value(static_cast<long long>(thread));
    if (field == "threadName") return Value(threadName);
    if (field == "process") return Value(static_cast<long long>(process));
    if (field == "processName") return Value(processName);
    if (field == "exc_info") {
        if (!exc_info) return Value();
        return Value(Object{error_type_name(exc_info), error_text(exc_info),
                            error_type_name(exc_info) + "(" + repr(error_text(exc_info)) + ")"});
    }
    if (field == "exc_text") return text_or_none(exc_text);
    if (field == "stack_info") return text_or_none(stack_info);
    // Added fields come last without being hidden, because `set_field` refuses the standard names
    // tested above.
    if (const Value* v = this->field(field)) return *v;
    throw KeyError(repr(field));
}

}  // namespace Core::Logging
