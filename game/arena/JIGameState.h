// The replicated match record. The game mode on the host is its only writer: it sets the
// replicated properties and sends the multicast events; every machine reads it. Each machine's
// game state also spawns that machine's own arena actor (never replicated) and keeps the recent
// chat and system lines for the HUD.
//
// On clients the engine calls the six OnRep_ handlers when their array changes; on the host the
// game mode calls the matching handler itself right after each change, so a listen host shows the
// same. All times here are the host's world seconds (compare with GetServerWorldTimeSeconds).
#pragma once

#include "engine/world/GameStateBase.h"
#include "game/module/JITypes.h"

class AJILeopard;
class AJIPenguin;
class AJIWorld;

struct FJIChatLine {
    FString Name;  // the sender's shown name
    FString Text;
};

struct FJISystemLine {
    FString Text;
    float Time = 0.f;  // this machine's world seconds when the line arrived
};

class AJIGameState : public AGameStateBase {
    DECLARE_CLASS(AJIGameState, AGameStateBase)
public:
    static constexpr int32 MaxChatLines = 60;
    static constexpr int32 MaxSystemLines = 4;

    AJIGameState();

    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override;
    void BeginPlay() override;
    void PostInitializeComponents() override;

    // Bodies of the multicast events, run on every machine, the host included.
    virtual void MulticastAvalanche_Implementation(FIntPoint From, EJIDir Dir, int32 Length, int32 Width,
                                                   float StartAt, float Step);
    virtual void MulticastSnowSplat_Implementation(int32 Id, FIntPoint At, bool bHit);
    virtual void MulticastSnowball_Implementation(int32 Id, FIntPoint From, EJIDir Dir, float Step,
                                                  bool bGiant);
    virtual void MulticastSeagull_Implementation(FVector_NetQuantize From, FVector_NetQuantize To,
                                                 float Duration);
    virtual void MulticastExplode_Implementation(int32 Id, const TArray<FIntPoint>& Tiles);
    virtual void MulticastFire_Implementation(int32 Id, int32 Cannon, FIntPoint Target, float Flight,
                                              float Fuse);
    virtual void MulticastSystem_Implementation(const FString& Text);
    virtual void MulticastChat_Implementation(AJIPenguin* Who, const FString& Name, const FString& Text,
                                              EJITeam Team);

    // Reliable multicasts, sent by the game mode on the host.
    void MulticastExplode(int32 Id, const TArray<FIntPoint>& Tiles);
    void MulticastFire(int32 Id, int32 Cannon, FIntPoint Target, float Flight, float Fuse);
    void MulticastSeagull(FVector_NetQuantize From, FVector_NetQuantize To, float Duration);
    void MulticastSnowball(int32 Id, FIntPoint From, EJIDir Dir, float Step, bool bGiant);
    void MulticastSnowSplat(int32 Id, FIntPoint At, bool bHit);
    void MulticastAvalanche(FIntPoint From, EJIDir Dir, int32 Length, int32 Width, float StartAt, float Step);
    void MulticastSystem(const FString& Text);
    void MulticastChat(AJIPenguin* Who, const FString& Name, const FString& Text, EJITeam Team);

    // Each hands its array to the arena actor; nothing without one.
    void OnRep_HatChoices();
    void OnRep_Destroyed();
    void OnRep_Rankings();
    void OnRep_Bombs();
    void OnRep_Pickups();
    void OnRep_DuelWalls();

    // Appends every penguin of the world in spawn order; Out is not cleared first.
    void GetPenguins(TArray<AJIPenguin*>& Out) const;

    // --- Replicated, in registration order ---
    EJIPhase Phase = EJIPhase::Lobby;
    float PhaseEnd = 0.f;
    int32 MapIndex = 0;
    int32 RedHat = -1;
    int32 BlueHat = -1;
    TArray<int32> HatChoices;
    FString Banner;
    TArray<FJIResultRow> Results;
    EJITeam Winner = EJITeam::None;
    float NextCannonAt = 0.f;
    TArray<FIntPoint> DestroyedTiles;
    int32 BotTarget = 0;
    int32 BotLevel = 1;
    TArray<FJIRankRow> Rankings;
    int32 ArenaIndex = 0;
    int32 Round = 0;
    int32 RedRounds = 0;
    int32 BlueRounds = 0;
    EJITeam RoundWinner = EJITeam::None;
    int32 BombRange = 1;
    float DuelUntil = 0.f;
    float NextSeagullAt = 0.f;
    TArray<FJIBombState> LiveBombs;
    TArray<FJIPickup> Pickups;
    TArray<FIntPoint> DuelWalls;
    TWeakObjectPtr<AJILeopard> Leopard;

    // --- This machine only ---
    AJIWorld* World = nullptr;
    TArray<FJIChatLine> ChatLines;      // oldest first
    TArray<FJISystemLine> SystemLines;  // oldest first
};
