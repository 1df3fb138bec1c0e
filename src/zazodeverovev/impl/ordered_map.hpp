#pragma once
/// `OrderedMap`: a mapping that keeps the order in which keys were first
/// inserted, with hashed lookups.

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zazodeverovev::impl {

template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
  public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& [k, v] : entries) insert_or_assign(k, v);
    }

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }

    /// Makes room for `count` entries.
    void reserve(std::size_t count) {
        entries_.reserve(count);
        index_.reserve(count);
    }

    /// Sets `key`: appended when new, replaced in place otherwise.
    void insert_or_assign(K key, V value) {
        const std::size_t hash = Hash{}(key);
        if (const std::size_t at = position(key, hash); at != entries_.size()) {
            entries_[at].second = std::move(value);
            return;
        }
        index_.emplace(hash, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
    }
    /// The value under `key`, or null.
    const V* find(const K& key) const {
        const std::size_t at = position(key, Hash{}(key));
        return at == entries_.size() ? nullptr : &entries_[at].second;
    }
    bool contains(const K& key) const { return find(key) != nullptr; }

    /// Same entries in the same order.
    friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
        return a.entries_ == b.entries_;
    }

  private:
    /// The position of `key`, or size() when it is not there.
    std::size_t position(const K& key, std::size_t hash) const {
        auto [it, end] = index_.equal_range(hash);
        for (; it != end; ++it) {
            if (entries_[it->second].first == key) return it->second;
        }
        return entries_.size();
    }

    std::vector<value_type> entries_;
    // Positions by the hash of their key: the keys are not held twice.
    std::unordered_multimap<std::size_t, std::size_t> index_;
};

}  // namespace zazodeverovev::impl
