/*
 * Routes log calls to handlers and keeps the process-wide tree of loggers that the routing
 * follows. `dispatch` either invokes a message function or has a record made; the record passes
 * the filters of the called logger and then climbs the parent chain, stopping where propagation is
 * off. The tree's mutex guards lookup, creation, level recounts and the list of known handlers,
 * but `handle` and `callHandlers` do not take it. Each logger caches its effective level, so a
 * change of level must be followed by a recount.
 */
#include "Core/Logging/logger.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "Core/Logging/filter.hpp"
#include "Core/Logging/formatter.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/error.hpp"
#include "Core/stack_trace.hpp"

namespace Core::Logging {

/// The process-wide tree of loggers and the handlers ever attached to one.
class LoggerTree {
  public:
    static LoggerTree& instance() {
        // Never destroyed, so that logging from static destructors still works.
        static LoggerTree* tree = new LoggerTree;
        return *tree;
    }

    Logger& root() noexcept { return *root_; }

    Logger& get(std::string_view name) {
        // The root is held outside `loggers_`, so it needs no lock here and does not appear in
        // `names`.
        if (name.empty() || name == "root") return *root_;
        std::lock_guard lock(mutex_);
        if (auto it = loggers_.find(name); it != loggers_.end()) return *it->second;
        std::string key(name);
        auto logger = std::unique_ptr<Logger>(new Logger(key, nearest_ancestor(key)));
        Logger& made = *logger;
        // The new logger takes over its parent's effective level. Loggers that are moved below it
        // inherited that same level, so their caches stay right without a recount.
        made.effective_level_.store(made.parent()->getEffectiveLevel(), std::memory_order_relaxed);
        // Loggers made earlier below the new one now hang from it.
        std::string below = key + '.';
        // The map is sorted, so all names below the new one form a single run. The trailing dot
        // keeps "app.db" from claiming "app.dbx".
        for (auto it = loggers_.lower_bound(below);
             it != loggers_.end() && it->first.starts_with(below); ++it) {
            Logger* parent = it->second->parent();
            // Only loggers whose parent lies above the new one move. When "a.b" is made, "a.b.c"
            // moves from "a" to it, but "a.b.c.d" stays under "a.b.c".
            if (parent == root_.get() || !parent->name().starts_with(below))
                it->second->parent_.store(&made, std::memory_order_release);
        }
        loggers_.emplace(std::move(key), std::move(logger));
        return made;
    }

    void update_effective_levels() {
        std::lock_guard lock(mutex_);
        update(*root_);
        for (auto& [name, logger] : loggers_) update(*logger);
    }

    std::vector<std::string> names() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> result;
        for (const auto& [name, logger] : loggers_) result.push_back(name);
        return result;
    }

    // The list holds weak references, so it keeps no handler alive. Expired entries are dropped on
    // each call, and a handler attached to several loggers is stored once.
    void remember(const std::shared_ptr<Handler>& handler) {
        std::lock_guard lock(mutex_);
        std::erase_if(known_, [](const auto& w) { return w.expired(); });
        for (const auto& w : known_)
            if (w.lock() == handler) return;
        known_.push_back(handler);
    }

    // Gives strong references collected under the mutex, so `shutdown` can flush and close the
    // handlers after it is released.
    std::vector<std::shared_ptr<Handler>> known() {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Handler>> result;
        for (const auto& w : known_)
            if (auto h = w.lock()) result.push_back(std::move(h));
        return result;
    }

    /// The handler for records that find no handler at all: WARNING and
    /// above, the bare message, to standard error.
    Handler& last_resort() {
        static const auto handler = std::make_shared<StreamHandler>(nullptr);
        // A static initialiser runs once even when threads arrive together, so the level is set
        // before any caller gets the handler. The handler is not passed to `remember`, so
        // `shutdown` does not close it.
        static const bool set = (handler->setLevel(WARNING), true);
        (void)set;
        return *handler;
    }

  private:
    LoggerTree() : root_(new Logger("root", nullptr)) {
        // Stored directly because `setLevel` would call `instance()` while the tree is still under
        // construction.
        root_->level_.store(WARNING, std::memory_order_relaxed);
        root_->effective_level_.store(WARNING, std::memory_order_relaxed);
    }

    // Tries ever shorter prefixes, for "a.b.c" first "a.b" and then "a", before it falls back to
    // the root. The caller must hold the mutex.
    Logger* nearest_ancestor(std::string_view name) {
        for (size_t dot = name.rfind('.'); dot != std::string_view::npos;
             dot = name.rfind('.', dot - 1)) {
            if (auto it = loggers_.find(name.substr(0, dot)); it != loggers_.end())
                return it->second.get();
            // With a dot at position 0, `dot - 1` would wrap round to npos and `rfind` would find
            // the same dot for ever.
            if (dot == 0) break;
        }
        return root_.get();
    }

    // Climbs from the logger itself to the first level that is set, so the order in which loggers
    // are updated does not matter. If "a" has ERROR and "a.b" has NOTSET, "a.b" gets 40; if no
    // level is set up to the root, the result is 0.
    static void update(Logger& logger) {
        int effective = NOTSET;
        for (const Logger* l = &logger; l; l = l->parent()) {
            if (int level = l->level(); level != NOTSET) {
                effective = level;
                break;
            }
        }
        logger.effective_level_.store(effective, std::memory_order_relaxed);
    }

    std::mutex mutex_;
    std::unique_ptr<Logger> root_;
    std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers_;
    std::vector<std::weak_ptr<Handler>> known_;
};

namespace detail {

void message_function_takes_no_arguments(std::size_t count) {
    throw TypeError("the message function takes no arguments, but " + std::to_string(count) +
                    " were given");
}

}  // namespace detail

Logger::Logger(std::string name, Logger* parent) : name_(std::move(name)), parent_(parent) {}

void Logger::setLevel(int level) {
    // The level must be stored before the recount, which reads it.
    level_.store(level, std::memory_order_relaxed);
    LoggerTree::instance().update_effective_levels();
}

void Logger::setLevel(const Value& level) { setLevel(check_level(level)); }

Logger& Logger::getChild(std::string_view suffix) const {
    // The root has no parent, and its name is not used as a prefix: the child "db" is "db", not
    // "root.db".
    if (parent() == nullptr) return get_logger(suffix);
    std::string name = name_;
    name += '.';
    name += suffix;
    return get_logger(name);
}

void Logger::addHandler(std::shared_ptr<Handler> handler) {
    // Comes before the update, which may move `handler` into the list and leave it null.
    LoggerTree::instance().remember(handler);
    handlers_.update([&](auto& list) {
        if (std::find(list.begin(), list.end(), handler) == list.end())
            list.push_back(std::move(handler));
    });
}

void Logger::removeHandler(const std::shared_ptr<Handler>& handler) {
    handlers_.update([&](auto& list) { std::erase(list, handler); });
}

void Logger::clearHandlers() {
    handlers_.update([](auto& list) { list.clear(); });
}

bool Logger::hasHandlers() const noexcept {
    // Takes the same path as `callHandlers`, so false means that a record let through by the
    // filters would go to the last resort.
    for (const Logger* l = this; l; l = l->parent()) {
        if (!l->handlers().empty()) return true;
        if (!l->propagate.load(std::memory_order_relaxed)) break;
    }
    return false;
}

void Logger::addFilter(std::shared_ptr<const Filter> filter) {
    filters_.update([&](auto& list) {
        if (std::find(list.begin(), list.end(), filter) == list.end())
            list.push_back(std::move(filter));
    });
}

void Logger::removeFilter(const std::shared_ptr<const Filter>& filter) {
    filters_.update([&](auto& list) { std::erase(list, filter); });
}

void Logger::clearFilters() {
    filters_.update([](auto& list) { list.clear(); });
}

void Logger::dispatch(int level, const Message& msg, std::span<const Value> args,
                      const LogSettings& settings) const {
    if (msg.is_function()) {
        LogCall call(*this, level, settings, msg.where());
        msg.invoke(call, args);
    } else {
        make_record(level, msg.text(), args, settings, msg.where());
    }
}

void Logger::make_record(int level, std::string_view msg, std::span<const Value> args,
                         const LogSettings& settings, const std::source_location& where) const {
    std::string stack;
    if (settings.stack_info) {
        stack = "Stack (most recent call last):\n" + StackTrace::capture(1).to_string();
        while (stack.ends_with('\n')) stack.pop_back();
    }
    LogRecord record(name_, level, msg, args, where, settings.exc_info, std::move(stack));
    // A standard name such as "msg" in `extra` makes `set_field` throw, which ends the call before
    // any handler sees the record.
    if (settings.extra)
        for (const auto& [key, value] : *settings.extra) record.set_field(to_string(key), value);
    handle(record);
}

void Logger::handle(LogRecord& record) const {
    if (disabled.load(std::memory_order_relaxed)) return;
    // Only the called logger's filters are asked; those of its parents are not, even when their
    // handlers get the record. Filters may change the record, and the handlers then see the
    // change.
    for (const auto& f : filters())
        if (!f->filter(record)) return;
    callHandlers(record);
}

void Logger::callHandlers(LogRecord& record) const {
    bool found = false;
    for (const Logger* l = this; l; l = l->parent()) {
        for (const auto& handler : l->handlers()) {
            // Set before the level test: a handler that is passed over for its level still counts
            // as found and keeps the last resort silent. The levels of parent loggers are not
            // looked at, only those of their handlers.
            found = true;
            if (record.levelno >= handler->level()) handler->handle(record);
        }
        if (!l->propagate.load(std::memory_order_relaxed)) break;
    }
    if (!found) {
        Handler& last = LoggerTree::instance().last_resort();
        if (record.levelno >= last.level()) last.handle(record);
    }
}

Logger& get_logger(std::string_view name) { return LoggerTree::instance().get(name); }

Logger& root_logger() { return LoggerTree::instance().root(); }

std::vector<std::string> logger_names() { return LoggerTree::instance().names(); }

std::vector<std::shared_ptr<Handler>> known_handlers() { return LoggerTree::instance().known(); }

void shutdown() {
    for (const auto& handler : known_handlers()) {
        try {
            // Held across both steps so that no record is emitted between the flush and the close.
            // The lock is recursive, so a handler may take it again inside them.
            std::lock_guard lock(handler->lock());
            handler->flush();
            handler->close();
        } catch (...) {
            // A handler that cannot be closed must not stop the others.
        }
    }
}

}  // namespace Core::Logging
