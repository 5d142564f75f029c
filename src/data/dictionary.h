#pragma once
// A hash map that keeps the bookkeeping of the C# runtime's generic dictionary: entry
// slots in insertion order with a LIFO free list, the bucket count (grown through the same
// prime table) and the modification counter. Land save files store those three facts, so a
// map written by this build must carry exactly the numbers the old runtime would have.
//
// Lookup goes through a std::unordered_map from key to slot; the emulated buckets are never
// used for lookup, only counted.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace data_detail {

// The runtime's prime table for hash sizes; past its end, the next prime is searched.
int32_t NextHashPrime(int32_t min);

}  // namespace data_detail

template <class K, class V>
class Dictionary {
public:
    using Pair = std::pair<K, V>;

    Dictionary() = default;

    int32_t Count() const { return static_cast<int32_t>(index_.size()); }
    // Number of hash buckets: 0 until the first entry was added, then never smaller.
    int32_t BucketCount() const { return bucketCount_; }
    // Incremented by every add, overwrite, successful remove and clear of a non-empty map.
    int32_t Version() const { return version_; }

    bool ContainsKey(const K& key) const { return index_.count(key) != 0; }

    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }

    bool TryGetValue(const K& key, V& out) const {
        const V* v = Find(key);
        if (v == nullptr) return false;
        out = *v;
        return true;
    }

    // Adds or overwrites (the indexer's set).
    void Set(const K& key, V value) { Insert(key, std::move(value), false); }
    // Adds a new key; returns false (and changes nothing) when the key is present.
    bool Add(const K& key, V value) { return Insert(key, std::move(value), true); }

    bool Remove(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const int32_t slot = it->second;
        slots_[slot].reset();
        freeList_.push_back(slot);
        index_.erase(it);
        ++version_;
        return true;
    }

    void Clear() {
        if (used_ == 0) return;
        slots_.clear();
        freeList_.clear();
        index_.clear();
        used_ = 0;
        ++version_;
    }

    // Calls f(key, value) for each entry in the order Entries() lists them, copying nothing.
    template <class F>
    void ForEachEntry(F&& f) const {
        for (int32_t i = 0; i < used_; ++i)
            if (slots_[i]) f(slots_[i]->first, slots_[i]->second);
    }

    // Entries in the order the runtime enumerates them (slot order).
    std::vector<Pair> Entries() const {
        std::vector<Pair> out;
        out.reserve(index_.size());
        for (int32_t i = 0; i < used_; ++i) {
            if (slots_[i]) out.push_back(*slots_[i]);
        }
        return out;
    }

    // Rebuilds a map as the runtime does after reading a stored one: the stored bucket
    // count, the stored version and the pairs added in order. False on a duplicate key.
    bool Restore(int32_t bucketCount, int32_t version, const std::vector<Pair>& pairs) {
        *this = Dictionary();
        if (bucketCount < 0 || (bucketCount == 0 && !pairs.empty())) return false;
        // The stored size is taken as it is, not rounded to a table prime.
        bucketCount_ = bucketCount;
        index_.reserve(pairs.size());
        for (const Pair& p : pairs) {
            if (!Insert(p.first, p.second, true)) return false;
        }
        version_ = version;
        return true;
    }

    friend bool operator==(const Dictionary& a, const Dictionary& b) {
        return a.bucketCount_ == b.bucketCount_ && a.version_ == b.version_ &&
               a.Entries() == b.Entries();
    }

private:
    bool Insert(const K& key, V value, bool add) {
        if (bucketCount_ == 0) bucketCount_ = data_detail::NextHashPrime(0);
        auto it = index_.find(key);
        if (it != index_.end()) {
            if (add) return false;
            slots_[it->second]->second = std::move(value);
            ++version_;
            return true;
        }
        int32_t slot;
        if (!freeList_.empty()) {
            slot = freeList_.back();
            freeList_.pop_back();
        } else {
            // The entry array is as long as the bucket array; it grows when full.
            if (used_ == bucketCount_) bucketCount_ = data_detail::NextHashPrime(2 * used_);
            slot = used_++;
            slots_.emplace_back();
        }
        slots_[slot].emplace(key, std::move(value));
        index_.emplace(key, slot);
        ++version_;
        return true;
    }

    // Slots handed out so far, free ones included; never longer than the bucket count, so
    // nothing is allocated from a stored bucket count.
    std::vector<std::optional<Pair>> slots_;
    std::vector<int32_t> freeList_;  // most recently freed slot last
    std::unordered_map<K, int32_t> index_;
    int32_t used_ = 0;  // == slots_.size()
    int32_t bucketCount_ = 0;
    int32_t version_ = 0;
};
