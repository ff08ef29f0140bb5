/*
 * Moves raw bytes, varints and engine value types between memory and a network byte array. Writing
 * goes through a cursor, and MakeRoom refreshes it whenever the room ahead of it is too small.
 * Reading funnels through ReadView, whose bounds check and sticky error guard the fixed-size and
 * varint readers alike. The value codecs below use one body for both directions: they load locals
 * from the value, serialize them, and store them back only when loading.
 */
#include "engine/net/NetSerialization.h"

#include <algorithm>

void FNetArchive::SetError(const FString& Reason) {
    if (!bError) Error = Reason;
    bError = true;
}

void FNetArchive::MakeRoom(int32 Count) {
    // A null cursor means no write is under way, so the array's current size is where writing
    // starts, and Origin records it to measure this writer's own output.
    const size_t Used = Cursor ? static_cast<size_t>(Cursor - Buffer->data()) : Buffer->size();
    if (!Cursor) Origin = Used;
    const size_t Need = Used + static_cast<size_t>(Count);
    const size_t Capacity = Buffer->capacity();
    // Room comes in steps that grow with the bytes this writer wrote, within the capacity the array
    // already has: a short message appended to a long packet clears one line of room, not a share of
    // the packet (an array once grown large is not cleared whole either); beyond it the array
    // doubles, so appending stays amortised.
    size_t Room = Used + std::max<size_t>({static_cast<size_t>(Count), MinRoomStep, Used - Origin});
    // With 1000 bytes used, capacity 1000 and Count 5, Room is 1064 and Need 1005; both exceed the
    // capacity, so the array grows to 2000.
    if (Room > Capacity) Room = Need > Capacity ? std::max(Need, Capacity * 2) : Capacity;
    Buffer->resize(Room);
    // The resize may have moved the storage, so both pointers are rebuilt from the Used offset.
    Cursor = Buffer->data() + Used;
    Limit = Buffer->data() + Room;
}

void FNetArchive::ReadBytes(void* V, int32 Count) {
    const uint8* Src = ReadView(Count);
    if (Src) {
        std::memcpy(V, Src, static_cast<size_t>(Count));
    } else {
        std::memset(V, 0, static_cast<size_t>(Count));
    }
}

const uint8* FNetArchive::ReadView(int32 Count) {
    // Comparing with Size - Pos avoids the overflow that Pos + Count could hit on a huge Count. A
    // failed read leaves Pos where it was.
    if (bError || Count < 0 || Count > Size - Pos) {
        if (!bError) SetError(FString::Printf("read of %d bytes past the end (%d left)", Count, Size - Pos));
        return nullptr;
    }
    const uint8* P = Data + Pos;
    Pos += Count;
    return P;
}

void FNetArchive::ReadVarUint(uint32& V) {
    uint32 Result = 0;
    for (int32 Shift = 0; Shift < 35; Shift += 7) {
        const uint8* B = ReadView(1);
        if (!B) {
            V = 0;
            return;
        }
        // The fifth byte may only carry the top four bits.
        if (Shift == 28 && (*B & 0xF0)) break;
        // Seven bits per byte, lowest group first: 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
        Result |= static_cast<uint32>(*B & 0x7F) << Shift;
        if (!(*B & 0x80)) {
            V = Result;
            return;
        }
    }
    SetError("varint too long");
    V = 0;
}

namespace {
int32 Quantize(double V) {
    // Casting a NaN or an out-of-range double to int32 is undefined, so NaN and infinities become
    // 0 and large values clamp to the int32 limits. Halves round away from zero: 2.5 gives 3 and
    // -2.5 gives -3.
    if (!std::isfinite(V)) return 0;
    const double R = std::round(V);
    if (R >= 2147483647.0) return 2147483647;
    if (R <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32>(R);
}
}  // namespace

void NetSerialize(FNetArchive& Ar, FString& V) {
    uint32 Len = static_cast<uint32>(V.Len());
    Ar.SerializeVarUint(Len);
    if (Ar.IsSaving()) {
        Ar.SerializeBytes(V.data(), V.Len());
        return;
    }
    if (Len > static_cast<uint32>(NetMaxStringBytes)) {
        if (!Ar.IsError()) Ar.SetError(FString::Printf("string of %u bytes over its cap", Len));
        V.Empty();
        return;
    }
    // The view proves that Len bytes exist before the string is allocated. If the length itself
    // failed to read, Len is 0 and the error state still makes this null.
    const uint8* P = Ar.ReadView(static_cast<int32>(Len));
    if (P) {
        V.assign(reinterpret_cast<const char*>(P), Len);
    } else {
        V.Empty();
    }
}

void NetSerialize(FNetArchive& Ar, FName& V) {
    FString S = V.ToString();
    NetSerialize(Ar, S);
    if (Ar.IsLoading()) V = FName(S);
}

void NetSerialize(FNetArchive& Ar, FVector& V) {
    // When loading, these starting values are simply overwritten; components read after a fault
    // come back as 0.
    int32 Q[3] = {Quantize(V.X), Quantize(V.Y), Quantize(V.Z)};
    for (int32& C : Q) Ar.SerializeVarInt(C);
    if (Ar.IsLoading()) V = FVector{double(Q[0]), double(Q[1]), double(Q[2])};
}

void NetSerialize(FNetArchive& Ar, FVector2D& V) {
    float X = static_cast<float>(V.X), Y = static_cast<float>(V.Y);
    NetSerialize(Ar, X);
    NetSerialize(Ar, Y);
    if (Ar.IsLoading()) V = FVector2D(X, Y);
}

void NetSerialize(FNetArchive& Ar, FRotator& V) {
    float P = static_cast<float>(V.Pitch), Y = static_cast<float>(V.Yaw), R = static_cast<float>(V.Roll);
    NetSerialize(Ar, P);
    NetSerialize(Ar, Y);
    NetSerialize(Ar, R);
    if (Ar.IsLoading()) V = FRotator(P, Y, R);
}
