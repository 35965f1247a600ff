// The host's copyable map. The table lives in a separate heap block (a standard
// unordered_map may point into itself), so an object holding one stays relocatable.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace GS {

template <typename K, typename V, typename Hash = std::hash<K>>
class HashTable {
public:
    using Map = std::unordered_map<K, V, Hash>;

    HashTable() : map_(std::make_unique<Map>()) {}
    HashTable(const HashTable& other) : map_(std::make_unique<Map>(*other.map_)) {}
    HashTable(HashTable&& other) noexcept : map_(std::make_unique<Map>()) { map_.swap(other.map_); }
    HashTable& operator=(const HashTable& other)
    {
        if (this != &other)
            *map_ = *other.map_;
        return *this;
    }
    HashTable& operator=(HashTable&& other) noexcept
    {
        map_.swap(other.map_);
        return *this;
    }

    // Adds a new key; false when it is there already.
    bool Add(const K& key, const V& value) { return map_->emplace(key, value).second; }
    void Put(const K& key, const V& value) { (*map_)[key] = value; }
    bool ContainsKey(const K& key) const { return map_->count(key) != 0; }
    bool Delete(const K& key) { return map_->erase(key) != 0; }
    V& Get(const K& key) { return map_->at(key); }
    const V& Get(const K& key) const { return map_->at(key); }
    V& operator[](const K& key) { return (*map_)[key]; }
    bool Get(const K& key, V* value) const
    {
        auto it = map_->find(key);
        if (it == map_->end())
            return false;
        if (value != nullptr)
            *value = it->second;
        return true;
    }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(map_->size()); }
    bool IsEmpty() const { return map_->empty(); }
    void Clear() { map_->clear(); }

    auto begin() { return map_->begin(); }
    auto end() { return map_->end(); }
    auto begin() const { return map_->cbegin(); }
    auto end() const { return map_->cend(); }

private:
    std::unique_ptr<Map> map_;
};

}  // namespace GS
