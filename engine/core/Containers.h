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
#include <iterator>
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

    int32 Add(const T& Item) {
        this->push_back(Item);
        return Num() - 1;
    }
    int32 Add(T&& Item) {
        this->push_back(std::move(Item));
        return Num() - 1;
    }
    template <typename... Args>
    T& Emplace_GetRef(Args&&... A) {
        return this->emplace_back(std::forward<Args>(A)...);
    }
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
    bool ContainsByPredicate(Pred P) const {
        return IndexOfByPredicate(P) != INDEX_NONE;
    }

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
    // Looks from the newest end, for lists where what goes first is mostly what came last.
    bool RemoveSingleFromEnd(const T& Item) {
        const auto At = std::find(this->rbegin(), this->rend(), Item);
        if (At == this->rend()) return false;
        this->erase(std::next(At).base());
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
    T Pop() {
        T V = std::move(this->back());
        this->pop_back();
        return V;
    }

    template <typename Less = std::less<T>>
    void Sort(Less L = Less()) {
        std::sort(this->begin(), this->end(), L);
    }
    template <typename Less = std::less<T>>
    void StableSort(Less L = Less()) {
        std::stable_sort(this->begin(), this->end(), L);
    }
};

namespace core_detail {
template <typename K>
struct DefaultHash {
    size_t operator()(const K& Key) const { return std::hash<K>()(Key); }
};

// The lookup of TMap and TSet: an open-addressed table (linear probing, at most half full) of
// positions into the container's own array, each with the bits of its key's hash, so that a lookup
// touches one flat array and allocates nothing. Find compares keys through KeyAt(i), the key at
// position i.
template <typename K, typename HashFn>
class TKeyIndex {
public:
    template <class KeyAt>
    int32 Find(const K& Key, const KeyAt& At) const {
        if (Slots.empty()) return INDEX_NONE;
        const uint32 H = HashOf(Key);
        for (size_t S = H & Mask();; S = (S + 1) & Mask()) {
            const FSlot& Slot = Slots[S];
            if (Slot.Index == Empty) return INDEX_NONE;
            if (Slot.Hash == H && At(Slot.Index) == Key) return Slot.Index;
        }
    }
    // Adds a key known to be absent, stored at position Index.
    void Insert(const K& Key, int32 Index) {
        if ((Count + 1) * 2 > static_cast<int32>(Slots.size())) Grow();
        Place(HashOf(Key), Index);
        ++Count;
    }
    // Takes out the key stored at position Index; every later position moves down by one, as the
    // container's array closes the gap.
    void RemoveAt(const K& Key, int32 Index) {
        const uint32 H = HashOf(Key);
        size_t Hole = H & Mask();
        while (Slots[Hole].Index != Index) Hole = (Hole + 1) & Mask();
        // Backward shift: later entries of the run move into the hole when their home allows it.
        for (size_t Next = (Hole + 1) & Mask(); Slots[Next].Index != Empty; Next = (Next + 1) & Mask()) {
            const size_t Home = Slots[Next].Hash & Mask();
            const bool bBetween =
                Hole <= Next ? (Home > Hole && Home <= Next) : (Home > Hole || Home <= Next);
            if (bBetween) continue;
            Slots[Hole] = Slots[Next];
            Hole = Next;
        }
        Slots[Hole].Index = Empty;
        --Count;
        for (FSlot& Slot : Slots)
            if (Slot.Index > Index) --Slot.Index;
    }
    void Clear() {
        Slots.clear();
        Count = 0;
    }

private:
    static constexpr int32 Empty = -1;
    struct FSlot {
        int32 Index = Empty;
        uint32 Hash = 0;
    };
    static uint32 HashOf(const K& Key) {
        // Mixed, so that weak hashes of small integers and points still spread over the table.
        uint64 H = static_cast<uint64>(HashFn()(Key));
        H ^= H >> 33;
        H *= 0xff51afd7ed558ccdULL;
        H ^= H >> 33;
        return static_cast<uint32>(H);
    }
    size_t Mask() const { return Slots.size() - 1; }
    void Place(uint32 H, int32 Index) {
        size_t S = H & Mask();
        while (Slots[S].Index != Empty) S = (S + 1) & Mask();
        Slots[S] = FSlot{Index, H};
    }
    void Grow() {
        std::vector<FSlot> Old = std::move(Slots);
        Slots.assign(std::max<size_t>(16, Old.size() * 2), FSlot());
        for (const FSlot& Slot : Old)
            if (Slot.Index != Empty) Place(Slot.Hash, Slot.Index);
    }

    std::vector<FSlot> Slots;
    int32 Count = 0;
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
    bool Contains(const K& Key) const { return IndexOf(Key) != INDEX_NONE; }

    V* Find(const K& Key) {
        const int32 I = IndexOf(Key);
        return I == INDEX_NONE ? nullptr : &Pairs[static_cast<size_t>(I)].Value;
    }
    const V* Find(const K& Key) const {
        const int32 I = IndexOf(Key);
        return I == INDEX_NONE ? nullptr : &Pairs[static_cast<size_t>(I)].Value;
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
        Pairs.push_back(TPair{Key, std::move(Value)});
        Index.Insert(Pairs.back().Key, static_cast<int32>(Pairs.size() - 1));
        return Pairs.back().Value;
    }
    V& FindOrAdd(const K& Key) {
        if (V* Found = Find(Key)) return *Found;
        return Add(Key, V());
    }
    V& operator[](const K& Key) { return FindOrAdd(Key); }
    // Removes the key and keeps the order of the others; returns 1 when it was there.
    int32 Remove(const K& Key) {
        const int32 At = IndexOf(Key);
        if (At == INDEX_NONE) return 0;
        Index.RemoveAt(Key, At);
        Pairs.erase(Pairs.begin() + At);
        return 1;
    }
    void Empty() {
        Pairs.clear();
        Index.Clear();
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
    auto KeyAt() const {
        return [this](int32 I) -> const K& { return Pairs[static_cast<size_t>(I)].Key; };
    }
    int32 IndexOf(const K& Key) const { return Index.Find(Key, KeyAt()); }

    std::vector<TPair> Pairs;
    core_detail::TKeyIndex<K, Hash> Index;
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
    bool Contains(const T& Item) const { return Index.Find(Item, ItemAt()) != INDEX_NONE; }
    // Returns true when the item was new.
    bool Add(const T& Item) {
        if (Contains(Item)) return false;
        Items.Add(Item);
        Index.Insert(Items.Last(), Items.Num() - 1);
        return true;
    }
    int32 Remove(const T& Item) {
        const int32 At = Index.Find(Item, ItemAt());
        if (At == INDEX_NONE) return 0;
        Index.RemoveAt(Item, At);
        Items.RemoveAt(At);
        return 1;
    }
    void Empty() {
        Items.Empty();
        Index.Clear();
    }
    const TArray<T>& Array() const { return Items; }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

private:
    auto ItemAt() const {
        return [this](int32 I) -> const T& { return Items[I]; };
    }

    TArray<T> Items;
    core_detail::TKeyIndex<T, Hash> Index;
};
