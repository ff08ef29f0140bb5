// A client's join to a server, from the first UDP packet until the server's welcome or a failure.
//
// The join says hello with this build's network version and the URL's options, then waits. A
// welcome names the map: the caller opens it as a client world and hands the join to a client
// net driver (CreateClientDriver). An upgrade answer is an outdated client or server (the side
// with the smaller version), a failure text is the server refusing the player, a lost or
// unanswered connection is a pending-connection failure.
#pragma once

#include <memory>

#include "engine/core/URL.h"
#include "engine/net/NetDriver.h"
#include "engine/net/NetTransport.h"

class UPendingNetGame {
public:
    enum class EState : uint8 { Connecting, WaitingForWelcome, Welcomed, Failed };

    UPendingNetGame() = default;

    // Starts the connection. False (with the travel failure kind and text) when the address is
    // unusable or no socket can be opened.
    bool Start(const FURL& InURL, ETravelFailure::Type& OutFailure, FString& OutError);
    // Services the socket; moves to Welcomed or Failed.
    void Tick();
    void Cancel();

    EState GetState() const { return State; }
    const FURL& GetURL() const { return URL; }
    const FString& GetMap() const { return Map; }
    ENetworkFailure::Type GetFailure() const { return Failure; }
    const FString& GetError() const { return Error; }
    // The version sent in the hello; the project's by default.
    uint32 NetworkVersion = 0;

    // After the welcome: a driver for World that continues on this connection.
    std::unique_ptr<UNetDriver> CreateClientDriver(UWorld* World);

    // Handles one packet from the server (Tick feeds them; the fuzz target too).
    void HandlePacket(const TArray<uint8>& Data);

private:
    void Fail(ENetworkFailure::Type Type, const FString& Text);

    FURL URL;
    std::unique_ptr<FNetTransport> Transport;
    FNetPeerId Server;
    EState State = EState::Connecting;
    FString Map;
    ENetworkFailure::Type Failure = ENetworkFailure::PendingConnectionFailure;
    FString Error;
    FString Address;
};
