// The net side of one engine (UEngine): the current world's net driver and the pending join.
//
// The main loop drives it: at its travel step it starts joins for travel URLs that name a server
// (BeginJoin) and advances them (TickJoin); when a join is welcomed it opens the map as a client
// world and hands it over (CompleteJoin); a map opened with "?listen" calls Listen; after the
// world's tick come TickDispatch then TickFlush; before a world goes, CloseDriver. Failures are
// raised on the engine's network and travel failure events (the engine then returns a client to
// the default map on a later frame).
#pragma once

#include <memory>

#include "engine/core/URL.h"
#include "engine/net/NetDriver.h"
#include "engine/net/PendingNetGame.h"
#include "engine/world/Engine.h"

class FNetSession {
public:
    explicit FNetSession(UEngine* InEngine);
    ~FNetSession();
    FNetSession(const FNetSession&) = delete;
    FNetSession& operator=(const FNetSession&) = delete;

    // The listen port: "-port=N" on the command line, else the default.
    static uint16 GetListenPortFromCommandLine();
    // "-gatewayaddress=ADDR[,ADDR...]" names the relay gateways (else 127.0.0.1, a gateway on the
    // host's own machine).
    static void ReadGatewayAddresses(FNetAdmissionLimits& Limits);
    // Makes World a listen server; false (with a reason) when the port cannot be bound.
    bool Listen(UWorld* World, const FNetListenSettings& Settings, FString& OutError);
    // Starts joining the server of URL; the current world stays until the welcome.
    void BeginJoin(const FURL& URL);
    void CancelJoin();
    bool IsJoining() const { return Pending != nullptr; }
    UPendingNetGame* GetPendingNetGame() const { return Pending.get(); }
    // Advances the join. True once welcomed: OutMapURL names the map to open as a client world
    // (with the join's options), after which the caller calls CompleteJoin.
    bool TickJoin(FURL& OutMapURL);
    UNetDriver* CompleteJoin(UWorld* ClientWorld);
    // The world is about to go: its driver closes (peers are told).
    void CloseDriver();

    void TickDispatch(float DeltaSeconds);
    void TickFlush(float DeltaSeconds);

    UNetDriver* GetDriver() const { return Driver.get(); }
    UEngine* GetEngine() const { return Engine; }
    // Network version of the joins this session makes; 0 means the project's.
    uint32 NetworkVersion = 0;

private:
    void DriverFailed(ENetworkFailure::Type Type, const FString& Text);

    UEngine* Engine;
    std::unique_ptr<UNetDriver> Driver;
    std::unique_ptr<UPendingNetGame> Pending;
};
