// UDP transport: a thin owner of one ENet host, either listening for many peers or connected to one.
//
// All calls happen on the game thread; ENet is serviced only from Poll and Flush, never in the
// background. Every packet goes reliable and ordered on channel 0.
//
// Admission (listening hosts). A peer is pending from its first connect datagram until its owner
// admits it (Admit, after a valid hello). ENet's intercept callback sees every datagram before ENet
// does; a connect datagram is ignored, so that ENet allocates nothing for it, when
//   - its endpoint (address and port) was rejected (no hello in time, or a bad one) less than
//     RetryBanSeconds ago,
//   - its address already has MaxPendingPerAddress pending peers (relay gateways excepted: every
//     relay client arrives from the gateway's address), or
//   - MaxPending peers are pending in all and none of them has waited EvictAfterSeconds; one that
//     has is reset to make room, those that never answered ENet's verify first.
// A pending peer that has not answered ENet's verify after HandshakeTimeoutSeconds is reset without
// a word: the forged senders of a one-way connect flood never answer. Pending peers cost a slot each,
// so MaxPending is kept well below the slot count and real players always find one.
//
// Silence. Once connected, a peer that acknowledges nothing for NetPeerTimeoutSeconds is dropped
// (ENet's peer timeouts, and its time of the peer's last acknowledgement), on both ends, so a
// player cut off behind the relay leaves the host within a few seconds and can come back under its
// own name.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/String.h"

struct _ENetHost;
struct _ENetPeer;

// Identifies one peer of a host; stays unequal to every later peer that reuses ENet's slot.
struct FNetPeerId {
    uint32 Slot = 0xFFFFFFFFu;
    uint32 ConnectId = 0;
    bool IsValid() const { return Slot != 0xFFFFFFFFu; }
    bool operator==(const FNetPeerId& O) const { return Slot == O.Slot && ConnectId == O.ConnectId; }
};

struct FNetTransportEvent {
    enum EType { Connect, Disconnect, Receive } Type = Receive;
    FNetPeerId Peer;
    TArray<uint8> Data;         // Receive
    uint32 DisconnectCode = 0;  // Disconnect: the peer's ENetCloseCode, 0 when it vanished
};

// Limits on the pending peers of a listening host (see the top of this file).
struct FNetAdmissionLimits {
    int32 MaxPending = 16;
    int32 MaxPendingPerAddress = 4;
    double HandshakeTimeoutSeconds = 3.0;
    double EvictAfterSeconds = 1.0;
    double RetryBanSeconds = 30.0;
    // Dotted IPv4 addresses of relay gateways; only MaxPending applies to them.
    TArray<FString> RelayAddresses = {"127.0.0.1"};
};

// How long a connected peer may stay silent, on both ends: ENet's minimum and maximum timeouts.
inline constexpr double NetPeerTimeoutMinSeconds = 3.0;
inline constexpr double NetPeerTimeoutSeconds = 5.0;

// What the admission check makes of one datagram; the intercept's decision, kept apart so the
// fuzz target and the tests reach it.
enum class ENetDatagramKind : uint8 { Other, Connect };
// A datagram addressed to no peer whose first command is a connect (ENet's wire header).
ENetDatagramKind ClassifyDatagram(const uint8* Data, size_t Size);

class FNetTransport {
public:
    FNetTransport();
    ~FNetTransport();
    FNetTransport(const FNetTransport&) = delete;
    FNetTransport& operator=(const FNetTransport&) = delete;

    // Binds Address:Port (Port 0 picks a free one; an empty address means every interface).
    bool Listen(const FString& Address, uint16 Port, int32 MaxPeers, int32 MaxPacketBytes,
                const FNetAdmissionLimits& Limits, FString& OutError);
    // Starts connecting to Host:Port; the Connect event follows in Poll.
    bool Connect(const FString& Host, uint16 Port, int32 MaxPacketBytes, FString& OutError);
    void Close();
    bool IsOpen() const { return Host != nullptr; }
    uint16 GetLocalPort() const { return LocalPort; }
    int32 GetMaxPeers() const;

    // Sends and receives what is due; returns the next event, false when there is none.
    bool Poll(FNetTransportEvent& Out);
    bool Send(FNetPeerId Peer, const TArray<uint8>& Packet);
    void Flush();
    // Graceful close once the queued packets are out; a Disconnect event follows.
    void Disconnect(FNetPeerId Peer, uint32 Code);
    // The peer may stay: it no longer counts as pending.
    void Admit(FNetPeerId Peer);
    // Drops a pending peer at once (it is told, once) and keeps its endpoint out for RetryBanSeconds.
    void Reject(FNetPeerId Peer, uint32 Code);
    FString DescribePeer(FNetPeerId Peer) const;
    // Round-trip time ENet measures, in milliseconds.
    uint32 GetRoundTripMs(FNetPeerId Peer) const;

    // Peers that hold a slot without being admitted, and connect datagrams ignored so far.
    int32 GetPendingCount() const;
    uint64 GetRefusedConnects() const { return RefusedConnects; }

    // UDP totals of the whole host, including ENet's own acknowledgements and pings.
    uint64 GetUdpBytesSent() const { return UdpBytesSent; }
    uint64 GetUdpBytesReceived() const { return UdpBytesReceived; }
    uint64 GetUdpDatagramsSent() const { return UdpDatagramsSent; }

private:
    // What the transport knows of one ENet slot beyond ENet's own state.
    struct FSlot {
        uint32 ConnectId = 0;
        double Since = 0.0;
        bool bTracked = false;
        bool bAdmitted = false;
        bool bAnnounced = false;   // its Connect event went out
        uint32 ConnectedAtMs = 0;  // ENet's clock at that event
    };
    struct FBan {
        uint32 Ip = 0;
        uint16 Port = 0;
        double Until = 0.0;
    };

    friend int InterceptDatagram(_ENetHost* Host, struct _ENetEvent* Event);
    bool ShouldIgnoreConnect();
    FSlot& SyncSlot(_ENetPeer* Peer, double Now);
    bool IsPending(_ENetPeer* Peer, double Now);
    bool IsBanned(uint32 Ip, uint16 Port, double Now);
    void Ban(uint32 Ip, uint16 Port, double Now);
    // Resets a peer without a Disconnect event unless its Connect event went out.
    void DropPeer(_ENetPeer* Peer, uint32 Code, bool bTell);
    // Drops connected peers silent for NetPeerTimeoutSeconds and handshakes left unanswered.
    void CheckTimeouts();
    bool TakeDropped(FNetTransportEvent& Out);
    _ENetPeer* FindPeer(FNetPeerId Id) const;
    FNetPeerId IdOf(_ENetPeer* Peer) const;
    void HarvestTotals();

    _ENetHost* Host = nullptr;
    bool bListening = false;
    uint16 LocalPort = 0;
    uint64 UdpBytesSent = 0;
    uint64 UdpBytesReceived = 0;
    uint64 UdpDatagramsSent = 0;
    FNetAdmissionLimits Limits;
    TArray<uint32> RelayIps;  // network byte order, as ENet keeps addresses
    TArray<FSlot> Slots;
    TArray<FBan> Bans;
    TArray<FNetTransportEvent> Dropped;  // Disconnect events of peers the transport itself dropped
    uint64 RefusedConnects = 0;
    uint64 SummarisedRefusals = 0;
    int32 PeakPending = 0;  // the most seen by a connect since the last summary
    uint32 NextTimeoutCheckMs = 0;
    double NextSummaryAt = 0.0;
};
