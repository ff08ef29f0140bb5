// Bounds-checked encoding of values for the network.
//
// One archive type both writes and reads, so a type describes its fields once:
//
//     void NetSerialize(FNetArchive& Ar, FMyRecord& R) { Ar << R.Tile << R.Kind << R.Name; }
//
// declared next to the type (found by argument-dependent lookup). Encodings: bool one byte (0 or 1);
// uint8 one byte; uint16 two bytes little-endian; uint32 unsigned varint; int32 zigzag varint; float
// four bytes of its IEEE bits; double eight; FString a varint byte count and its bytes; FIntPoint two
// int32; FVector three int32 rounded to whole units (the network's quantised vector); FRotator three
// floats; TArray a varint count and its elements; enums one byte checked against NetEnumCount(E{}),
// which every enum that travels must declare next to it:
//
//     constexpr uint32 NetEnumCount(EMyDir) { return 4; }
//
// Actor pointers travel as network ids (see NetObjectResolver.h).
//
// Reading never throws and never reads past the end: the first fault (short input, a value out of
// range, a string or array over its cap) puts the archive into the error state with a reason, every
// later read yields zeroes, and the caller drops the message and closes that connection.
//
// Writing appends through a cursor into spare room it makes at the end of the output array, so a
// value costs a few stores and no allocation once the array has grown; the array holds exactly the
// bytes written once the writer is finished (Finish, or its end of life), and is not read before.
#pragma once

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "engine/core/String.h"

class AActor;
class FNetObjectResolver;

// Caps on what one value may claim when it is read.
inline constexpr int32 NetMaxStringBytes = 4096;
inline constexpr int32 NetMaxArrayNum = 16384;

// Writes V as an unsigned varint at Out (room for 5 bytes); returns the bytes written.
inline int32 NetWriteVarUint(uint32 V, uint8* Out) {
    int32 N = 0;
    for (; V >= 0x80; V >>= 7) Out[N++] = static_cast<uint8>(V | 0x80);
    Out[N++] = static_cast<uint8>(V);
    return N;
}

class FNetArchive {
public:
    // A writer appending to Out.
    explicit FNetArchive(TArray<uint8>& Out, FNetObjectResolver* InResolver = nullptr)
        : Buffer(&Out), Resolver(InResolver) {}
    // A reader over Size bytes at Data.
    FNetArchive(const uint8* InData, int32 InSize, FNetObjectResolver* InResolver = nullptr)
        : Data(InData), Size(InSize < 0 ? 0 : InSize), Resolver(InResolver) {}
    ~FNetArchive() { Finish(); }
    // One writer per array: a copy would write over the other's bytes.
    FNetArchive(const FNetArchive&) = delete;
    FNetArchive& operator=(const FNetArchive&) = delete;

    bool IsLoading() const { return Buffer == nullptr; }
    bool IsSaving() const { return Buffer != nullptr; }
    bool IsError() const { return bError; }
    const FString& GetError() const { return Error; }
    // Keeps the first reason; later reads return zeroes.
    void SetError(const FString& Reason);

    // Reading: bytes read so far; writing: the bytes the output array holds (finished or not).
    int32 Tell() const {
        if (IsLoading()) return Pos;
        return Cursor ? static_cast<int32>(Cursor - Buffer->data()) : Buffer->Num();
    }
    int32 GetRemaining() const { return IsLoading() ? Size - Pos : 0; }
    bool AtEnd() const { return GetRemaining() == 0; }
    const uint8* GetData() const { return Data; }
    FNetObjectResolver* GetResolver() const { return Resolver; }
    // Writing: trims the output array to the bytes written; later writes append after them.
    void Finish() {
        if (!Cursor) return;
        Buffer->resize(static_cast<size_t>(Cursor - Buffer->data()));
        Cursor = Limit = nullptr;
    }

    // Raw bytes: copies Count bytes in or out.
    void SerializeBytes(void* V, int32 Count) {
        if (Count <= 0) return;
        if (IsSaving()) {
            Append(static_cast<const uint8*>(V), Count);
        } else {
            ReadBytes(V, Count);
        }
    }
    void SerializeVarUint(uint32& V) {
        if (IsLoading()) {
            ReadVarUint(V);
            return;
        }
        if (Limit - Cursor < MaxVarUintBytes) MakeRoom(MaxVarUintBytes);
        Cursor += NetWriteVarUint(V, Cursor);
    }
    void SerializeVarInt(int32& V) {
        uint32 Zig = (static_cast<uint32>(V) << 1) ^ static_cast<uint32>(V >> 31);
        SerializeVarUint(Zig);
        if (IsLoading()) V = static_cast<int32>((Zig >> 1) ^ (~(Zig & 1) + 1));
    }
    // Reading: points Out at the next Count bytes and skips them (no copy); null on a short input.
    const uint8* ReadView(int32 Count);

private:
    static constexpr int32 MaxVarUintBytes = 5;
    static constexpr size_t MinRoomStep = 64;
    void Append(const uint8* P, int32 Count) {
        if (Limit - Cursor < Count) MakeRoom(Count);
        std::memcpy(Cursor, P, static_cast<size_t>(Count));
        Cursor += Count;
    }
    // Grows the output array so that Count more bytes fit after the cursor.
    void MakeRoom(int32 Count);
    void ReadBytes(void* V, int32 Count);
    void ReadVarUint(uint32& V);

    TArray<uint8>* Buffer = nullptr;
    // Writing: the next byte and the end of the room made for it, both inside Buffer (null before
    // the first write and after Finish).
    uint8* Cursor = nullptr;
    uint8* Limit = nullptr;
    size_t Origin = 0;  // the array's size when the cursor was last set up
    const uint8* Data = nullptr;
    int32 Size = 0;
    int32 Pos = 0;
    bool bError = false;
    FString Error;
    FNetObjectResolver* Resolver = nullptr;
};

// The small values are written inline: a property's codec then costs one call.
inline void NetSerialize(FNetArchive& Ar, bool& V) {
    uint8 B = V ? 1 : 0;
    Ar.SerializeBytes(&B, 1);
    if (Ar.IsLoading()) {
        if (B > 1) Ar.SetError("bool out of range");
        V = B == 1;
    }
}
inline void NetSerialize(FNetArchive& Ar, uint8& V) { Ar.SerializeBytes(&V, 1); }
inline void NetSerialize(FNetArchive& Ar, uint16& V) {
    uint8 B[2] = {static_cast<uint8>(V), static_cast<uint8>(V >> 8)};
    Ar.SerializeBytes(B, 2);
    if (Ar.IsLoading()) V = static_cast<uint16>(B[0] | (B[1] << 8));
}
inline void NetSerialize(FNetArchive& Ar, uint32& V) { Ar.SerializeVarUint(V); }
inline void NetSerialize(FNetArchive& Ar, int32& V) { Ar.SerializeVarInt(V); }
namespace net_detail {
template <class TInt>
void SerializeLittleEndian(FNetArchive& Ar, TInt& Bits) {
    uint8 B[sizeof(TInt)];
    for (size_t I = 0; I < sizeof(TInt); ++I) B[I] = static_cast<uint8>(Bits >> (8 * I));
    Ar.SerializeBytes(B, sizeof(TInt));
    if (Ar.IsLoading()) {
        Bits = 0;
        for (size_t I = 0; I < sizeof(TInt); ++I) Bits |= static_cast<TInt>(B[I]) << (8 * I);
    }
}
}  // namespace net_detail
inline void NetSerialize(FNetArchive& Ar, float& V) {
    uint32 Bits = std::bit_cast<uint32>(V);
    net_detail::SerializeLittleEndian(Ar, Bits);
    if (Ar.IsLoading()) V = std::bit_cast<float>(Bits);
}
inline void NetSerialize(FNetArchive& Ar, double& V) {
    uint64 Bits = std::bit_cast<uint64>(V);
    net_detail::SerializeLittleEndian(Ar, Bits);
    if (Ar.IsLoading()) V = std::bit_cast<double>(Bits);
}
inline void NetSerialize(FNetArchive& Ar, FIntPoint& V) {
    Ar.SerializeVarInt(V.X);
    Ar.SerializeVarInt(V.Y);
}
void NetSerialize(FNetArchive& Ar, FString& V);
void NetSerialize(FNetArchive& Ar, FName& V);
void NetSerialize(FNetArchive& Ar, FVector& V);
void NetSerialize(FNetArchive& Ar, FVector2D& V);
void NetSerialize(FNetArchive& Ar, FRotator& V);

// A plain value: its encoding is a function of its bytes in memory alone, so bytes that did not
// change encode as they did (the host then skips encoding them). Arithmetic types and enums are;
// a trivially copyable record is when its owner says so next to the type, with its codec a
// function of its fields' values:
//
//     template <> struct TNetPlainValue<FMyMove> : std::true_type {};
//
// Object references, strings and arrays never are: their encoding depends on more than their bytes.
template <class T>
struct TNetPlainValue : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T>> {};
template <>
struct TNetPlainValue<FIntPoint> : std::true_type {};
template <>
struct TNetPlainValue<FVector> : std::true_type {};
template <>
struct TNetPlainValue<FVector2D> : std::true_type {};
template <>
struct TNetPlainValue<FRotator> : std::true_type {};

// A value whose encoding is a function of one stretch of its memory alone: a string's bytes, or the
// elements of an array of plain values (their count follows from the size). The host keeps a copy
// of the stretch and compares it instead of encoding the value.
struct FNetMemoryView {
    const void* Data = nullptr;
    int32 Size = 0;
};
template <class T>
struct TNetMemoryImage : std::false_type {};
template <>
struct TNetMemoryImage<FString> : std::true_type {
    static FNetMemoryView View(const FString& V) { return {V.data(), static_cast<int32>(V.size())}; }
};
template <class T>
requires(TNetPlainValue<T>::value && !std::is_same_v<T, bool>) struct TNetMemoryImage<TArray<T>>
    : std::true_type {
    static FNetMemoryView View(const TArray<T>& V) {
        return {V.data(), static_cast<int32>(V.size() * sizeof(T))};
    }
};

// A value whose encoding is a function of its value as its operator== compares it, so values that
// compare equal encode alike: integers, enums, strings and arrays of such values are; a record is
// when it is declared so before a property of its type is listed, with its codec writing only
// fields its operator== compares (and none that compares equal while its bits differ, as a float's
// zero and minus zero):
//
//     template <> struct TNetValueEncoded<FMyRow> : std::true_type {};
//
// The host keeps a copy of the value and compares it instead of encoding the value.
template <class T>
struct TNetValueEncoded : std::bool_constant<std::is_integral_v<T> || std::is_enum_v<T>> {};
template <>
struct TNetValueEncoded<FString> : std::true_type {};
template <class T>
requires(TNetValueEncoded<T>::value) struct TNetValueEncoded<TArray<T>> : std::true_type {
};

template <class E>
concept NetEnum = std::is_enum_v<E> && requires(E e) {
    { NetEnumCount(e) } -> std::convertible_to<uint32>;
};

template <NetEnum E>
void NetSerialize(FNetArchive& Ar, E& V) {
    uint32 Raw = static_cast<uint32>(static_cast<std::underlying_type_t<E>>(V));
    Ar.SerializeVarUint(Raw);
    if (Ar.IsLoading()) {
        if (Raw >= NetEnumCount(E{})) {
            Ar.SetError(FString::Printf("enum value %u out of range", Raw));
            Raw = 0;
        }
        V = static_cast<E>(Raw);
    }
}

template <class T>
void NetSerialize(FNetArchive& Ar, TArray<T>& V) {
    uint32 Count = static_cast<uint32>(V.Num());
    Ar.SerializeVarUint(Count);
    if (Ar.IsLoading()) {
        // Every element takes at least one byte, so a count beyond the input is a lie.
        if (Count > static_cast<uint32>(NetMaxArrayNum) || Count > static_cast<uint32>(Ar.GetRemaining())) {
            if (!Ar.IsError()) Ar.SetError(FString::Printf("array of %u elements over its cap", Count));
            V.Empty();
            return;
        }
        V.SetNum(static_cast<int32>(Count));
    }
    for (T& Item : V) {
        NetSerialize(Ar, Item);
        if (Ar.IsError()) {
            if (Ar.IsLoading()) V.Empty();
            return;
        }
    }
}

template <class T>
FNetArchive& operator<<(FNetArchive& Ar, T& V) {
    NetSerialize(Ar, V);
    return Ar;
}

// Bytes of a value as it travels; used to compare values without knowing their type.
template <class T>
TArray<uint8> NetEncode(const T& V, FNetObjectResolver* Resolver = nullptr) {
    TArray<uint8> Out;
    {
        FNetArchive Ar(Out, Resolver);
        NetSerialize(Ar, const_cast<T&>(V));
    }
    return Out;
}
