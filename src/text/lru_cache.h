#pragma once
// A bounded map that forgets its least recently used entry when full: for caches of rendered glyphs,
// whose contents can always be made again.
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace tavrin::text {

template <typename Key, typename Value>
class LruCache {
 public:
  explicit LruCache(size_t capacity) : capacity_(capacity) {}
  // The index points into the list: a copy would point into the original. Moving keeps the nodes.
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;
  LruCache(LruCache&&) = default;
  LruCache& operator=(LruCache&&) = default;

  // The entry of `key`, now the most recently used, or nullptr.
  Value* find(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->second;
  }

  // Stores `value` under `key` (which must be absent), forgetting the least recently used entry when full.
  Value& insert(const Key& key, Value value) {
    if (capacity_ > 0 && order_.size() >= capacity_) {
      index_.erase(order_.back().first);
      order_.splice(order_.begin(), order_, std::prev(order_.end()));
      order_.front() = {key, std::move(value)};
    } else {
      order_.emplace_front(key, std::move(value));
    }
    index_[key] = order_.begin();
    return order_.front().second;
  }

  void clear() {
    index_.clear();
    order_.clear();
  }
  size_t size() const { return order_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  size_t capacity_;
  std::list<std::pair<Key, Value>> order_;  // most recently used first
  std::unordered_map<Key, typename std::list<std::pair<Key, Value>>::iterator> index_;
};

}  // namespace tavrin::text
