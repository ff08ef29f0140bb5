// The game's network protocol: framing and message bodies.
//
// Transport: ENet over UDP, one channel, every packet reliable and ordered, so spawns, property
// updates, remote calls and closes of one connection arrive in the order they were written. ENet
// itself connects, acknowledges and resends; the bytes below are the payload of ENet packets.
//
// Packet: one or more messages back to back, each
//     uint8 type | varint length | length bytes of body
// A packet that ends inside a message, a message whose body is not read to its exact end, an
// unknown type, or a type the receiving side does not accept in its state, is malformed: the
// receiver logs the reason and closes that connection.
//
// Handshake (client -> server unless marked):
//   Hello       uint32 magic 'ICEB' | varint network version | string join options ("?Name=..?Seat")
//   Welcome   S uint32 magic | string map name
//   Upgrade   S varint the server's network version (versions differ: the join stops)
//   Failure   S string reason (the server refused the join)
//   Join        (empty) the client has opened the map; the server logs the player in
// Game:
//   Spawn     S varint count | per actor: varint net id, string class, FVector location, FRotator
//               rotation | then per actor its property block (owner and controller are properties)
//   Update    S varint net id | property block
//   Destroy   S varint net id
//   Call        varint net id | uint32 function id | parameters (each as NetSerialization.h says)
//   TimeAsk     double client time
//   TimeReply S double client time (echoed) | double server time
//   Close       string reason; the sender disconnects right after
// Property block: varint count | per property: varint index in the class's registration order,
// varint length, the value's bytes. Net id 0 is "no actor".
//
// ENet's disconnect data carries an ENetCloseCode; 0 means the peer vanished (timeout).
#pragma once

#include <optional>

#include "engine/core/Containers.h"
#include "engine/core/String.h"
#include "engine/net/NetSerialization.h"

inline constexpr uint32 NetProtocolMagic = 0x42454349;  // "ICEB" little-endian

// Default port of a listen server; "-port=N" on the command line replaces it.
inline constexpr uint16 NetDefaultPort = 7777;

// Largest packet a server accepts from a client, and a client from the server.
inline constexpr int32 NetMaxClientPacketBytes = 64 * 1024;
inline constexpr int32 NetMaxServerPacketBytes = 8 * 1024 * 1024;
// What a listening host lets ENet reassemble (and send) at most: it bounds the memory a peer can
// make the host hold before its packet is even looked at.
inline constexpr int32 NetMaxListenPacketBytes = 1024 * 1024;
inline constexpr int32 NetMaxOptionsBytes = 1024;

enum class ENetMessage : uint8 {
    Hello = 1,
    Welcome,
    Upgrade,
    Failure,
    Join,
    Spawn = 10,
    Update,
    Destroy,
    Call,
    TimeAsk,
    TimeReply,
    Close,
};

const char* ToString(ENetMessage Type);

// Why a connection was closed, as sent in ENet's disconnect data.
enum class ENetCloseCode : uint32 {
    Vanished = 0,
    Normal = 1,       // the other side left or shut down
    Malformed = 2,    // it received something it could not decode
    Refused = 3,      // the join was refused (version, failure text)
    HelloTimeout = 4  // no valid hello in time
};

// Appends messages to a packet. A message's body is written in place, after its type and a length
// byte; a body of 128 bytes or more moves up when its length is known, to make room for the longer
// varint.
class FNetPacketWriter {
public:
    // Starts a message; write its body into the returned archive (actor references travel through
    // Resolver, when given), then call EndMessage. The packet is read only between messages.
    FNetArchive& BeginMessage(ENetMessage Type, FNetObjectResolver* Resolver = nullptr);
    void EndMessage();

    bool IsEmpty() const { return Packet.IsEmpty(); }
    int32 Num() const { return Packet.Num(); }
    const TArray<uint8>& GetBytes() const { return Packet; }
    TArray<uint8> Take();
    // Drops every message and keeps the memory for the next packet.
    void Reset();

private:
    // A message begun and not ended is dropped by the next BeginMessage or Take.
    void DropOpenMessage();

    TArray<uint8> Packet;
    std::optional<FNetArchive> BodyAr;  // writes into Packet while a message is open
    int32 MessageStart = 0;             // the open message's type byte
    bool bOpen = false;
};

// One framed message of a received packet; Body points into the packet.
struct FNetMessageView {
    ENetMessage Type = ENetMessage::Hello;
    const uint8* Body = nullptr;
    int32 Size = 0;
};

// Splits a packet into messages. False (with a reason) when the framing is broken; messages
// before the fault are still returned so the caller may decide, but a fault closes the connection.
bool SplitPacket(const uint8* Data, int32 Size, TArray<FNetMessageView>& Out, FString& OutError);

struct FNetHello {
    uint32 NetworkVersion = 0;
    FString Options;
};
struct FNetWelcome {
    FString Map;
};

void WriteHello(FNetPacketWriter& W, const FNetHello& Hello);
bool ReadHello(const FNetMessageView& M, FNetHello& Out, FString& OutError);
void WriteWelcome(FNetPacketWriter& W, const FNetWelcome& Welcome);
bool ReadWelcome(const FNetMessageView& M, FNetWelcome& Out, FString& OutError);

// Reads a message body with Body; true when it was read to its exact end without a fault.
template <class TBody>
bool ReadBody(const FNetMessageView& M, FNetObjectResolver* Resolver, FString& OutError, TBody&& Body) {
    FNetArchive Ar(M.Body, M.Size, Resolver);
    Body(Ar);
    if (!Ar.IsError() && !Ar.AtEnd()) Ar.SetError(FString::Printf("%d bytes left over", Ar.GetRemaining()));
    if (Ar.IsError()) {
        OutError = FString::Printf("%s: %s", ToString(M.Type), *Ar.GetError());
        return false;
    }
    return true;
}
