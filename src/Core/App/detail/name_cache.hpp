#pragma once
// A process-wide memo of one result per name.

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Core::App::detail {

/// Results per name, safe for concurrent use. Entries only grow and never
/// change once made; past `MAX_NAMES` names, results are made but no longer
/// kept, so that names from outside cannot grow the memo without bound.
template <class T>
class NameCache {
  public:
    static constexpr std::size_t MAX_NAMES = 4096;

    /// The result for `name`: the one kept, else `make()`, kept when it
    /// gives one (a failure keeps nothing).
    template <class Make>
    T get(std::string_view name, Make&& make) {
        {
            std::lock_guard lock(mutex_);
            if (auto it = results_.find(name); it != results_.end()) return it->second;
        }
        T result = std::forward<Make>(make)();
        std::lock_guard lock(mutex_);
        if (results_.size() < MAX_NAMES) results_.emplace(std::string(name), result);
        return result;
    }

  private:
    std::mutex mutex_;
    std::map<std::string, T, std::less<>> results_;
};

}  // namespace Core::App::detail
