// UDP transport: a thin owner of one ENet host, either listening for many peers or connected to one.
//
// All calls happen on the game thread; ENet is serviced only from Poll and Flush, never in the
// background. Every packet goes reliable and ordered on channel 0.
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

class FNetTransport {
public:
    FNetTransport();
    ~FNetTransport();
    FNetTransport(const FNetTransport&) = delete;
    FNetTransport& operator=(const FNetTransport&) = delete;

    // Binds Address:Port (Port 0 picks a free one; an empty address means every interface).
    bool Listen(const FString& Address, uint16 Port, int32 MaxPeers, int32 MaxPacketBytes, FString& OutError);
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
    FString DescribePeer(FNetPeerId Peer) const;
    // Round-trip time ENet measures, in milliseconds.
    uint32 GetRoundTripMs(FNetPeerId Peer) const;

    // UDP totals of the whole host, including ENet's own acknowledgements and pings.
    uint64 GetUdpBytesSent() const { return UdpBytesSent; }
    uint64 GetUdpBytesReceived() const { return UdpBytesReceived; }

private:
    _ENetPeer* FindPeer(FNetPeerId Id) const;
    FNetPeerId IdOf(_ENetPeer* Peer) const;
    void HarvestTotals();

    _ENetHost* Host = nullptr;
    uint16 LocalPort = 0;
    uint64 UdpBytesSent = 0;
    uint64 UdpBytesReceived = 0;
};
