// One connection of a net driver: a client on the server, or the server on a client.
#pragma once

#include <memory>

#include "engine/core/Containers.h"
#include "engine/core/String.h"
#include "engine/net/NetProtocol.h"
#include "engine/net/NetTransport.h"
#include "engine/world/PlayerController.h"

class UNetDriver;

// Application bytes and packets of one connection (ENet's own acknowledgements not included).
struct FNetCounters {
    uint64 BytesIn = 0;
    uint64 BytesOut = 0;
    uint64 PacketsIn = 0;
    uint64 PacketsOut = 0;
};

enum class ENetConnectionState : uint8 {
    Welcomed,  // server: hello accepted, waiting for the client to open the map
    Open,      // playing: the server replicates to it
    Closed,
};

class UNetConnection {
public:
    UNetConnection(UNetDriver* InDriver, FNetPeerId InPeer, const FString& InAddress);

    UNetDriver* GetDriver() const { return Driver; }
    FNetPeerId GetPeer() const { return Peer; }
    const FString& GetRemoteAddress() const { return RemoteAddress; }
    ENetConnectionState GetState() const { return State; }
    bool IsOpen() const { return State == ENetConnectionState::Open; }
    // The join URL options of the hello ("?Name=Bob?Seat").
    const FString& GetOptions() const { return Options; }
    APlayerController* GetPlayerController() const { return PlayerController.Get(); }
    const FNetCounters& GetCounters() const { return Counters; }
    // Round trip measured by the transport, milliseconds.
    uint32 GetRoundTripMs() const;

private:
    friend class UNetDriver;

    // What a host frame reads of every connection comes first, so it takes few lines.
    UNetDriver* Driver;
    FNetPeerId Peer;
    ENetConnectionState State = ENetConnectionState::Welcomed;
    // Server: Unspawned changed outside a flush, so the next flush looks at all of it.
    bool bUnspawnedUnchecked = true;
    // Server: this connection's column in every actor's sent state (NetDriver.h); the lowest free
    // one when it was welcomed, free again once the connection is gone.
    int32 Slot = 0;
    // Server: the first id not yet looked at for Unspawned (ids grow with every actor tracked), so
    // each frame looks only at what this connection still lacks.
    uint32 UnspawnedFrom = 0;
    FNetPacketWriter Out;
    FNetCounters Counters;
    // Server: the ids not yet spawned here, in table order.
    TArray<uint32> Unspawned;
    TWeakObjectPtr<APlayerController> PlayerController;
    FString RemoteAddress;
    FString Options;
};
