/*
 * Builds and parses the packets of the game's protocol. On the sending side a message is opened,
 * its body is serialized straight into the packet, and closing it fills in the length, so
 * BeginMessage and EndMessage must pair up around each body. On the receiving side SplitPacket
 * checks the framing and yields views, whose bodies the Read functions then decode through
 * ReadBody. The handshake readers also demand the protocol magic before accepting a body.
 */
#include "engine/net/NetProtocol.h"

const char* ToString(ENetMessage Type) {
    switch (Type) {
        case ENetMessage::Hello:
            return "Hello";
        case ENetMessage::Welcome:
            return "Welcome";
        case ENetMessage::Upgrade:
            return "Upgrade";
        case ENetMessage::Failure:
            return "Failure";
        case ENetMessage::Join:
            return "Join";
        case ENetMessage::Spawn:
            return "Spawn";
        case ENetMessage::Update:
            return "Update";
        case ENetMessage::Destroy:
            return "Destroy";
        case ENetMessage::Call:
            return "Call";
        case ENetMessage::TimeAsk:
            return "TimeAsk";
        case ENetMessage::TimeReply:
            return "TimeReply";
        case ENetMessage::Close:
            return "Close";
    }
    // Reached by a value that matches no enumerator, such as a raw byte cast to the enum.
    return "Unknown";
}

namespace {
// The numbering has a gap: 1 to 5 and 10 to 16 pass, while 0, 6 to 9 and 17 upward fail. A type
// added after Close needs the upper bound moved.
bool IsKnownMessage(uint8 Type) {
    return (Type >= uint8(ENetMessage::Hello) && Type <= uint8(ENetMessage::Join)) ||
           (Type >= uint8(ENetMessage::Spawn) && Type <= uint8(ENetMessage::Close));
}
}  // namespace

FNetArchive& FNetPacketWriter::BeginMessage(ENetMessage Type, FNetObjectResolver* Resolver) {
    DropOpenMessage();
    MessageStart = Packet.Num();
    Packet.push_back(static_cast<uint8>(Type));
    // Holds the place of a one-byte length until EndMessage knows the real one.
    Packet.push_back(0);
    bOpen = true;
    // The returned reference dies with the next BeginMessage or Reset, which destroy this archive.
    return BodyAr.emplace(Packet, Resolver);
}

void FNetPacketWriter::EndMessage() {
    if (!bOpen) return;
    bOpen = false;
    BodyAr->Finish();
    const int32 BodyStart = MessageStart + 2;
    const uint32 Len = static_cast<uint32>(Packet.Num() - BodyStart);
    if (Len < 0x80) {
        Packet[static_cast<size_t>(MessageStart + 1)] = static_cast<uint8>(Len);
        return;
    }
    uint8 Header[5];
    const int32 N = NetWriteVarUint(Len, Header);
    // The placeholder already supplies one length byte, so only N - 1 are inserted. A 300-byte
    // body needs a two-byte length: the body moves up by one and the copy below fills both bytes.
    Packet.insert(Packet.begin() + BodyStart, static_cast<size_t>(N - 1), uint8(0));
    std::memcpy(Packet.data() + MessageStart + 1, Header, static_cast<size_t>(N));
}

TArray<uint8> FNetPacketWriter::Take() {
    DropOpenMessage();
    TArray<uint8> Out = std::move(Packet);
    Reset();
    return Out;
}

void FNetPacketWriter::DropOpenMessage() {
    if (!bOpen) return;
    BodyAr->Finish();
    // Cuts back to the type byte, so messages finished earlier stay in the packet.
    Packet.SetNum(MessageStart);
    bOpen = false;
}

void FNetPacketWriter::Reset() {
    BodyAr.reset();
    Packet.Reset();
    bOpen = false;
}

// Appends to Out without clearing it. The views point into Data, which must outlive them.
bool SplitPacket(const uint8* Data, int32 Size, TArray<FNetMessageView>& Out, FString& OutError) {
    FNetArchive Ar(Data, Size);
    // Without this check an empty packet would skip the loop and count as valid.
    if (Size <= 0) {
        OutError = "empty packet";
        return false;
    }
    while (!Ar.AtEnd()) {
        uint8 Type = 0;
        Ar << Type;
        uint32 Len = 0;
        Ar.SerializeVarUint(Len);
        if (Ar.IsError()) break;
        if (!IsKnownMessage(Type)) {
            OutError = FString::Printf("unknown message type %u", Type);
            return false;
        }
        // Compared unsigned, before the cast to int32 below, so a huge length cannot turn negative
        // and slip through.
        if (Len > static_cast<uint32>(Ar.GetRemaining())) {
            OutError = FString::Printf("%s of %u bytes runs past the packet's end",
                                       ToString(static_cast<ENetMessage>(Type)), Len);
            return false;
        }
        FNetMessageView M;
        M.Type = static_cast<ENetMessage>(Type);
        M.Size = static_cast<int32>(Len);
        M.Body = Ar.ReadView(M.Size);
        Out.Add(M);
    }
    if (Ar.IsError()) {
        OutError = "broken message header: " + Ar.GetError();
        return false;
    }
    return true;
}

void WriteHello(FNetPacketWriter& W, const FNetHello& Hello) {
    FNetArchive& Ar = W.BeginMessage(ENetMessage::Hello);
    uint32 Magic = NetProtocolMagic;
    // The archive's operators also load, so they take mutable references; the const argument is
    // copied first.
    FNetHello H = Hello;
    NetSerialize(Ar, Magic);
    Ar << H.NetworkVersion << H.Options;
    W.EndMessage();
}

bool ReadHello(const FNetMessageView& M, FNetHello& Out, FString& OutError) {
    return ReadBody(M, nullptr, OutError, [&](FNetArchive& Ar) {
        uint32 Magic = 0;
        Ar << Magic;
        // A failed read keeps its own error instead of being reported as a foreign protocol.
        if (!Ar.IsError() && Magic != NetProtocolMagic) Ar.SetError("not this game's protocol");
        Ar << Out.NetworkVersion << Out.Options;
        // 1024 bytes pass, 1025 fail; Out is already filled by then, so use it only when the
        // result is true.
        if (!Ar.IsError() && Out.Options.Len() > NetMaxOptionsBytes) Ar.SetError("join options too long");
    });
}

void WriteWelcome(FNetPacketWriter& W, const FNetWelcome& Welcome) {
    FNetArchive& Ar = W.BeginMessage(ENetMessage::Welcome);
    uint32 Magic = NetProtocolMagic;
    FNetWelcome Copy = Welcome;
    Ar << Magic << Copy.Map;
    W.EndMessage();
}

bool ReadWelcome(const FNetMessageView& M, FNetWelcome& Out, FString& OutError) {
    return ReadBody(M, nullptr, OutError, [&](FNetArchive& Ar) {
        uint32 Magic = 0;
        Ar << Magic;
        if (!Ar.IsError() && Magic != NetProtocolMagic) Ar.SetError("not this game's protocol");
        Ar << Out.Map;
    });
}
