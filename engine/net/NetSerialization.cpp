#include "engine/net/NetSerialization.h"

#include <bit>

void FNetArchive::SetError(const FString& Reason) {
    if (!bError) Error = Reason;
    bError = true;
}

void FNetArchive::SerializeBytes(void* V, int32 Count) {
    if (Count <= 0) return;
    if (IsSaving()) {
        Append(static_cast<const uint8*>(V), Count);
        return;
    }
    const uint8* Src = ReadView(Count);
    if (Src) {
        std::memcpy(V, Src, static_cast<size_t>(Count));
    } else {
        std::memset(V, 0, static_cast<size_t>(Count));
    }
}

void FNetArchive::Append(const uint8* P, int32 Count) {
    // Most values are a few bytes: appended one by one they cost no call into the general insert.
    if (Count <= 8) {
        for (int32 I = 0; I < Count; ++I) Buffer->push_back(P[I]);
        return;
    }
    Buffer->insert(Buffer->end(), P, P + Count);
}

const uint8* FNetArchive::ReadView(int32 Count) {
    if (bError || Count < 0 || Count > Size - Pos) {
        if (!bError) SetError(FString::Printf("read of %d bytes past the end (%d left)", Count, Size - Pos));
        return nullptr;
    }
    const uint8* P = Data + Pos;
    Pos += Count;
    return P;
}

void FNetArchive::SerializeVarUint(uint32& V) {
    if (IsSaving()) {
        uint8 Bytes[5];
        int32 N = 0;
        uint32 X = V;
        while (X >= 0x80) {
            Bytes[N++] = static_cast<uint8>(X | 0x80);
            X >>= 7;
        }
        Bytes[N++] = static_cast<uint8>(X);
        Append(Bytes, N);
        return;
    }
    uint32 Result = 0;
    for (int32 Shift = 0; Shift < 35; Shift += 7) {
        const uint8* B = ReadView(1);
        if (!B) {
            V = 0;
            return;
        }
        // The fifth byte may only carry the top four bits.
        if (Shift == 28 && (*B & 0xF0)) break;
        Result |= static_cast<uint32>(*B & 0x7F) << Shift;
        if (!(*B & 0x80)) {
            V = Result;
            return;
        }
    }
    SetError("varint too long");
    V = 0;
}

void FNetArchive::SerializeVarInt(int32& V) {
    uint32 Zig = (static_cast<uint32>(V) << 1) ^ static_cast<uint32>(V >> 31);
    SerializeVarUint(Zig);
    if (IsLoading()) V = static_cast<int32>((Zig >> 1) ^ (~(Zig & 1) + 1));
}

void NetSerialize(FNetArchive& Ar, bool& V) {
    uint8 B = V ? 1 : 0;
    Ar.SerializeBytes(&B, 1);
    if (Ar.IsLoading()) {
        if (B > 1) Ar.SetError("bool out of range");
        V = B == 1;
    }
}

void NetSerialize(FNetArchive& Ar, uint8& V) { Ar.SerializeBytes(&V, 1); }

void NetSerialize(FNetArchive& Ar, uint16& V) {
    uint8 B[2] = {static_cast<uint8>(V), static_cast<uint8>(V >> 8)};
    Ar.SerializeBytes(B, 2);
    if (Ar.IsLoading()) V = static_cast<uint16>(B[0] | (B[1] << 8));
}

void NetSerialize(FNetArchive& Ar, uint32& V) { Ar.SerializeVarUint(V); }
void NetSerialize(FNetArchive& Ar, int32& V) { Ar.SerializeVarInt(V); }

namespace {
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

int32 Quantize(double V) {
    if (!std::isfinite(V)) return 0;
    const double R = std::round(V);
    if (R >= 2147483647.0) return 2147483647;
    if (R <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32>(R);
}
}  // namespace

void NetSerialize(FNetArchive& Ar, float& V) {
    uint32 Bits = std::bit_cast<uint32>(V);
    SerializeLittleEndian(Ar, Bits);
    if (Ar.IsLoading()) V = std::bit_cast<float>(Bits);
}

void NetSerialize(FNetArchive& Ar, double& V) {
    uint64 Bits = std::bit_cast<uint64>(V);
    SerializeLittleEndian(Ar, Bits);
    if (Ar.IsLoading()) V = std::bit_cast<double>(Bits);
}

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

void NetSerialize(FNetArchive& Ar, FIntPoint& V) {
    Ar.SerializeVarInt(V.X);
    Ar.SerializeVarInt(V.Y);
}

void NetSerialize(FNetArchive& Ar, FVector& V) {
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
