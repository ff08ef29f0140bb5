// The replicated state of a game that every machine reads; it carries the host's world time.
#pragma once

#include "engine/world/Actor.h"

class AGameModeBase;

class AGameStateBase : public AActor {
    DECLARE_CLASS(AGameStateBase, AActor)
public:
    AGameStateBase();

    void PostInitializeComponents() override;

    // The host's world seconds: the world's own time on the host, the estimate on a client.
    virtual double GetServerWorldTimeSeconds() const;
    // Client's estimate of (host time - local time); the net layer keeps it up to date.
    double ServerWorldTimeSecondsDelta = 0.0;
    // The last host time received (the replicated slot the net layer writes on clients).
    double ReplicatedWorldTimeSeconds = 0.0;

    AGameModeBase* AuthorityGameMode = nullptr;
};
