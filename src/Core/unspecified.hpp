#pragma once
/// `Unspecified`: the value of a setting that was not given at all, distinct
/// from an absent value. False in boolean tests; its text form is
/// "Unspecified".

#include <optional>
#include <string>

namespace Core {

struct UnspecifiedType {
    explicit constexpr operator bool() const noexcept { return false; }
    friend constexpr bool operator==(UnspecifiedType, UnspecifiedType) noexcept { return true; }
};

inline constexpr UnspecifiedType Unspecified{};

inline std::string to_string(UnspecifiedType) { return "Unspecified"; }

/// A setting that may be unspecified, absent (std::nullopt) or a value.
template <class T>
class MaybeUnspecified {
  public:
    constexpr MaybeUnspecified(UnspecifiedType = Unspecified) noexcept : specified_(false) {}
    constexpr MaybeUnspecified(std::optional<T> value)
        : specified_(true), value_(std::move(value)) {}
    constexpr MaybeUnspecified(T value) : specified_(true), value_(std::move(value)) {}
    constexpr MaybeUnspecified(std::nullopt_t) noexcept : specified_(true) {}

    constexpr bool is_unspecified() const noexcept { return !specified_; }
    /// The given value; absent when unspecified or given as absent.
    constexpr const std::optional<T>& value() const noexcept { return value_; }

  private:
    bool specified_;
    std::optional<T> value_;
};

}  // namespace Core
