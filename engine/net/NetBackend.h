// The network layer as the main loop sees it (INetBackend): listen servers, joins to a server and
// the net step of each frame, all through one FNetSession on GEngine's world context.
//
// Listen port: the map URL's "Port=" option, else "-port=N" on the command line, else 7777.
// The program plugs it in with  Params.MakeNet = [] { return std::make_unique<FNetBackend>(); };
#pragma once

#include <memory>

#include "engine/net/NetSession.h"
#include "engine/world/EngineBackends.h"

class FNetBackend : public INetBackend {
public:
    FNetBackend() = default;
    // Listen defaults (tests bind 127.0.0.1 on a free port).
    explicit FNetBackend(const FNetListenSettings& InListenDefaults) : ListenDefaults(InListenDefaults) {}

    void Init(IEngineHost& InHost) override;
    bool Listen(UWorld* World, const FURL& URL, FString& Error) override;
    void BeginJoin(const FURL& URL) override;
    void CancelJoin() override;
    bool IsJoining() const override;
    void TickReceive(UWorld* World, float DeltaSeconds) override;
    void TickSend(UWorld* World, float DeltaSeconds) override;
    void OnWorldCleanup(UWorld* World) override;
    void Shutdown() override;

    FNetSession* GetSession() const { return Session.get(); }
    // Network version of the joins; 0 means the project's.
    uint32 NetworkVersion = 0;

private:
    IEngineHost* Host = nullptr;
    FNetListenSettings ListenDefaults;
    std::unique_ptr<FNetSession> Session;
};
