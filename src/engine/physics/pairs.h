#pragma once
// Private to the physics module: the colliders that touched at the latest step, in a flat table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {
class Collider2D;
}

namespace engine::physics_detail {

struct ColliderRec;

// A pair of colliders that touched at the latest step. `a` has the lower serial.
struct Pair {
    std::uint64_t key = 0;  // PairKey of the two serials
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    ColliderRec* recA = nullptr;  // records are pooled, so these stay readable
    ColliderRec* recB = nullptr;
    std::uint32_t serialA = 0, serialB = 0;
    std::uint64_t stamp = 0;  // the step that last saw it touching
    bool trigger = false;
    bool enteredA = false;  // the enter was dispatched to a's side
    bool enteredB = false;
};

inline std::uint64_t PairKey(std::uint32_t s1, std::uint32_t s2) {
    if (s1 > s2) std::swap(s1, s2);
    return (std::uint64_t{s1} << 32) | s2;
}

// The pairs in the order they began, found by key through an open-addressing index (linear
// probing, at most half full): every overlap of every step looks its pair up, and the pass
// for ended pairs walks them all, so both stay on two flat arrays.
class TouchingPairs {
public:
    Pair* Find(std::uint64_t key) {
        if (index_.empty()) return nullptr;
        for (std::size_t slot = Home(key);; slot = (slot + 1) & mask_) {
            const std::uint32_t at = index_[slot];
            if (at == 0) return nullptr;
            if (pairs_[at - 1].key == key) return &pairs_[at - 1];
        }
    }
    const Pair* Find(std::uint64_t key) const { return const_cast<TouchingPairs*>(this)->Find(key); }

    // The pair of `key`, added at the end when there is none (second: added now). The pointer
    // holds until the next addition or removal.
    std::pair<Pair*, bool> FindOrAdd(std::uint64_t key) {
        if (2 * (pairs_.size() + 1) > index_.size()) Grow();
        std::size_t slot = Home(key);
        for (;; slot = (slot + 1) & mask_) {
            const std::uint32_t at = index_[slot];
            if (at == 0) break;
            if (pairs_[at - 1].key == key) return {&pairs_[at - 1], false};
        }
        Pair& added = pairs_.emplace_back();
        added.key = key;
        index_[slot] = static_cast<std::uint32_t>(pairs_.size());
        return {&added, true};
    }

    // Drops every pair for which drop(pair) is true, keeping the others in order; drop sees
    // each pair once, in order.
    template <class F>
    void RemoveIf(F&& drop) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            if (drop(pairs_[i])) continue;
            if (kept != i) pairs_[kept] = pairs_[i];
            ++kept;
        }
        if (kept == pairs_.size()) return;
        pairs_.resize(kept);
        Reindex();
    }

    std::vector<Pair>::const_iterator begin() const { return pairs_.begin(); }
    std::vector<Pair>::const_iterator end() const { return pairs_.end(); }
    std::size_t size() const { return pairs_.size(); }

private:
    std::size_t Home(std::uint64_t key) const {
        // Serials are dense, so the key's bits are mixed before they pick a slot.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void Grow() {
        std::size_t capacity = index_.empty() ? 64 : 2 * index_.size();
        while (capacity < 2 * (pairs_.size() + 1)) capacity *= 2;
        index_.assign(capacity, 0);
        mask_ = capacity - 1;
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
        Reindex();
    }
    void Reindex() {
        std::fill(index_.begin(), index_.end(), 0u);
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            std::size_t slot = Home(pairs_[i].key);
            while (index_[slot] != 0) slot = (slot + 1) & mask_;
            index_[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<Pair> pairs_;
    std::vector<std::uint32_t> index_;  // position in pairs_ + 1; 0: an empty slot
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
};

}  // namespace engine::physics_detail
