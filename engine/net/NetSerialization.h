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
#pragma once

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

class FNetArchive {
public:
    // A writer appending to Out.
    explicit FNetArchive(TArray<uint8>& Out, FNetObjectResolver* InResolver = nullptr)
        : Buffer(&Out), Resolver(InResolver) {}
    // A reader over Size bytes at Data.
    FNetArchive(const uint8* InData, int32 InSize, FNetObjectResolver* InResolver = nullptr)
        : Data(InData), Size(InSize < 0 ? 0 : InSize), Resolver(InResolver) {}

    bool IsLoading() const { return Buffer == nullptr; }
    bool IsSaving() const { return Buffer != nullptr; }
    bool IsError() const { return bError; }
    const FString& GetError() const { return Error; }
    // Keeps the first reason; later reads return zeroes.
    void SetError(const FString& Reason);

    int32 Tell() const { return Pos; }
    int32 GetRemaining() const { return IsLoading() ? Size - Pos : 0; }
    bool AtEnd() const { return GetRemaining() == 0; }
    const uint8* GetData() const { return Data; }
    FNetObjectResolver* GetResolver() const { return Resolver; }

    // Raw bytes: copies Count bytes in or out.
    void SerializeBytes(void* V, int32 Count);
    void SerializeVarUint(uint32& V);
    void SerializeVarInt(int32& V);
    // Reading: points Out at the next Count bytes and skips them (no copy); null on a short input.
    const uint8* ReadView(int32 Count);

private:
    void Append(const uint8* P, int32 Count);

    TArray<uint8>* Buffer = nullptr;
    const uint8* Data = nullptr;
    int32 Size = 0;
    int32 Pos = 0;
    bool bError = false;
    FString Error;
    FNetObjectResolver* Resolver = nullptr;
};

void NetSerialize(FNetArchive& Ar, bool& V);
void NetSerialize(FNetArchive& Ar, uint8& V);
void NetSerialize(FNetArchive& Ar, uint16& V);
void NetSerialize(FNetArchive& Ar, uint32& V);
void NetSerialize(FNetArchive& Ar, int32& V);
void NetSerialize(FNetArchive& Ar, float& V);
void NetSerialize(FNetArchive& Ar, double& V);
void NetSerialize(FNetArchive& Ar, FString& V);
void NetSerialize(FNetArchive& Ar, FName& V);
void NetSerialize(FNetArchive& Ar, FIntPoint& V);
void NetSerialize(FNetArchive& Ar, FVector& V);
void NetSerialize(FNetArchive& Ar, FVector2D& V);
void NetSerialize(FNetArchive& Ar, FRotator& V);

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
    FNetArchive Ar(Out, Resolver);
    NetSerialize(Ar, const_cast<T&>(V));
    return Out;
}
