// Containers of the platform layer.
//
// One rule for all of them: thin wrappers over the standard library with the engine's method
// names, so game code reads like the rules it implements. TArray is a std::vector; TMap and TSet
// iterate in insertion order (every machine walks them alike), removal keeps the order of the rest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

inline constexpr int32 INDEX_NONE = -1;

template <typename T>
class TArray : public std::vector<T> {
public:
    using Base = std::vector<T>;
    using Base::Base;
    TArray() = default;
    TArray(std::initializer_list<T> Init) : Base(Init) {}

    int32 Num() const { return static_cast<int32>(this->size()); }
    bool IsEmpty() const { return this->empty(); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }

    int32 Add(const T& Item) { this->push_back(Item); return Num() - 1; }
    int32 Add(T&& Item) { this->push_back(std::move(Item)); return Num() - 1; }
    template <typename... Args>
    T& Emplace_GetRef(Args&&... A) { return this->emplace_back(std::forward<Args>(A)...); }
    int32 AddUnique(const T& Item) {
        const int32 Found = Find(Item);
        return Found != INDEX_NONE ? Found : Add(Item);
    }
    void Append(const TArray& Other) { this->insert(this->end(), Other.begin(), Other.end()); }
    void Insert(const T& Item, int32 Index) { this->insert(this->begin() + Index, Item); }

    int32 Find(const T& Item) const {
        auto It = std::find(this->begin(), this->end(), Item);
        return It == this->end() ? INDEX_NONE : static_cast<int32>(It - this->begin());
    }
    bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
    template <typename Pred>
    int32 IndexOfByPredicate(Pred P) const {
        auto It = std::find_if(this->begin(), this->end(), P);
        return It == this->end() ? INDEX_NONE : static_cast<int32>(It - this->begin());
    }
    template <typename Pred>
    T* FindByPredicate(Pred P) {
        const int32 I = IndexOfByPredicate(P);
        return I == INDEX_NONE ? nullptr : &(*this)[I];
    }
    template <typename Pred>
    const T* FindByPredicate(Pred P) const {
        const int32 I = IndexOfByPredicate(P);
        return I == INDEX_NONE ? nullptr : &(*this)[I];
    }
    template <typename Pred>
    bool ContainsByPredicate(Pred P) const { return IndexOfByPredicate(P) != INDEX_NONE; }

    // Removes every element equal to Item; returns how many went.
    int32 Remove(const T& Item) {
        const auto Before = this->size();
        this->erase(std::remove(this->begin(), this->end(), Item), this->end());
        return static_cast<int32>(Before - this->size());
    }
    template <typename Pred>
    int32 RemoveAll(Pred P) {
        const auto Before = this->size();
        this->erase(std::remove_if(this->begin(), this->end(), P), this->end());
        return static_cast<int32>(Before - this->size());
    }
    bool RemoveSingle(const T& Item) {
        const int32 I = Find(Item);
        if (I == INDEX_NONE) return false;
        RemoveAt(I);
        return true;
    }
    void RemoveAt(int32 Index, int32 Count = 1) {
        this->erase(this->begin() + Index, this->begin() + Index + Count);
    }
    void Empty() { this->clear(); }
    void Reset() { this->clear(); }
    void SetNum(int32 N) { this->resize(static_cast<size_t>(std::max(N, 0))); }
    void Reserve(int32 N) { this->reserve(static_cast<size_t>(std::max(N, 0))); }

    T& Last(int32 FromEnd = 0) { return (*this)[Num() - 1 - FromEnd]; }
    const T& Last(int32 FromEnd = 0) const { return (*this)[Num() - 1 - FromEnd]; }
    T Pop() { T V = std::move(this->back()); this->pop_back(); return V; }

    template <typename Less = std::less<T>>
    void Sort(Less L = Less()) { std::sort(this->begin(), this->end(), L); }
    template <typename Less = std::less<T>>
    void StableSort(Less L = Less()) { std::stable_sort(this->begin(), this->end(), L); }
};

namespace core_detail {
template <typename K>
struct DefaultHash {
    size_t operator()(const K& Key) const { return std::hash<K>()(Key); }
};
}  // namespace core_detail

// Key-value map iterated in insertion order. Lookup is hashed.
template <typename K, typename V, typename Hash = core_detail::DefaultHash<K>>
class TMap {
public:
    struct TPair {
        K Key;
        V Value;
    };

    int32 Num() const { return static_cast<int32>(Pairs.size()); }
    bool IsEmpty() const { return Pairs.empty(); }
    bool Contains(const K& Key) const { return Index.count(Key) != 0; }

    V* Find(const K& Key) {
        auto It = Index.find(Key);
        return It == Index.end() ? nullptr : &Pairs[It->second].Value;
    }
    const V* Find(const K& Key) const {
        auto It = Index.find(Key);
        return It == Index.end() ? nullptr : &Pairs[It->second].Value;
    }
    V FindRef(const K& Key) const {
        const V* Found = Find(Key);
        return Found ? *Found : V();
    }
    V& Add(const K& Key, V Value) {
        if (V* Found = Find(Key)) {
            *Found = std::move(Value);
            return *Found;
        }
        Index.emplace(Key, Pairs.size());
        Pairs.push_back(TPair{Key, std::move(Value)});
        return Pairs.back().Value;
    }
    V& FindOrAdd(const K& Key) {
        if (V* Found = Find(Key)) return *Found;
        return Add(Key, V());
    }
    V& operator[](const K& Key) { return FindOrAdd(Key); }
    // Removes the key and keeps the order of the others; returns 1 when it was there.
    int32 Remove(const K& Key) {
        auto It = Index.find(Key);
        if (It == Index.end()) return 0;
        const size_t At = It->second;
        Pairs.erase(Pairs.begin() + static_cast<std::ptrdiff_t>(At));
        Index.erase(It);
        for (auto& Entry : Index)
            if (Entry.second > At) --Entry.second;
        return 1;
    }
    void Empty() {
        Pairs.clear();
        Index.clear();
    }
    TArray<K> GetKeys() const {
        TArray<K> Keys;
        for (const TPair& P : Pairs) Keys.Add(P.Key);
        return Keys;
    }

    auto begin() { return Pairs.begin(); }
    auto end() { return Pairs.end(); }
    auto begin() const { return Pairs.begin(); }
    auto end() const { return Pairs.end(); }

private:
    std::vector<TPair> Pairs;
    std::unordered_map<K, size_t, Hash> Index;
};

// Set iterated in insertion order. Lookup is hashed.
template <typename T, typename Hash = core_detail::DefaultHash<T>>
class TSet {
public:
    TSet() = default;
    TSet(std::initializer_list<T> Init) {
        for (const T& Item : Init) Add(Item);
    }
    int32 Num() const { return Items.Num(); }
    bool IsEmpty() const { return Items.IsEmpty(); }
    bool Contains(const T& Item) const { return Index.count(Item) != 0; }
    // Returns true when the item was new.
    bool Add(const T& Item) {
        if (Contains(Item)) return false;
        Index.emplace(Item, static_cast<size_t>(Items.size()));
        Items.Add(Item);
        return true;
    }
    int32 Remove(const T& Item) {
        auto It = Index.find(Item);
        if (It == Index.end()) return 0;
        const size_t At = It->second;
        Items.RemoveAt(static_cast<int32>(At));
        Index.erase(It);
        for (auto& Entry : Index)
            if (Entry.second > At) --Entry.second;
        return 1;
    }
    void Empty() {
        Items.Empty();
        Index.clear();
    }
    const TArray<T>& Array() const { return Items; }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

private:
    TArray<T> Items;
    std::unordered_map<T, size_t, Hash> Index;
};
