#include "Core/Logging/time_format.hpp"

#include "Core/Logging/platform.hpp"

namespace Core::Logging::detail {

const std::string& strftime_local(std::string_view datefmt, std::time_t t) {
    struct Cache {
        std::string datefmt;
        std::time_t t = -1;
        std::string text;
    };
    thread_local Cache cache;
    if (cache.t == t && cache.datefmt == datefmt) return cache.text;
    std::tm tm = local_time(t);
    std::string format(datefmt);
    std::string text;
    if (!format.empty()) {
        // strftime gives 0 both for "too small" and for an empty result, so
        // a marker character tells the two apart.
        format += '\x01';
        for (size_t size = 64; size <= 65536; size *= 4) {
            text.resize(size);
            size_t n = std::strftime(text.data(), size, format.c_str(), &tm);
            if (n > 0) {
                text.resize(n - 1);
                break;
            }
            text.clear();
        }
    }
    cache.datefmt.assign(datefmt);
    cache.t = t;
    cache.text = std::move(text);
    return cache.text;
}

}  // namespace Core::Logging::detail
