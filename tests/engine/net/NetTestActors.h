// Small actor classes that exercise replication and remote calls in the net tests.
#pragma once

#include "engine/net/LifetimeProperty.h"
#include "engine/net/RemoteFunction.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/Pawn.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

enum class ETestPhase : uint8 { Lobby, Playing, Results };
constexpr uint32 NetEnumCount(ETestPhase) { return 3; }

struct FTestRow {
    FString Name;
    int32 Wins = 0;
    bool bFrozen = false;
    bool operator==(const FTestRow&) const = default;
};
inline void NetSerialize(FNetArchive& Ar, FTestRow& R) { Ar << R.Name << R.Wins << R.bFrozen; }

// A replicated record with one of each kind of property and handlers that count their calls.
class ATestRecordActor : public AActor {
    DECLARE_CLASS(ATestRecordActor, AActor)
public:
    ATestRecordActor() {
        bReplicates = true;
        bAlwaysRelevant = true;
    }

    ETestPhase Phase = ETestPhase::Lobby;
    int32 Score = -1;
    float EndsAt = 0.f;
    FString Banner;
    TArray<FTestRow> Rows;
    TArray<FIntPoint> Tiles;
    uint8 Counter = 0;
    uint16 Seq = 0;
    FVector From;
    AActor* Target = nullptr;

    int32 RowsChanged = 0;
    int32 LookChanged = 0;
    int32 CounterChanged = 0;
    int32 TargetChanged = 0;
    // What the values were when BeginPlay ran, and whether handlers had run by then.
    int32 ScoreAtBeginPlay = 0;
    int32 HandlersBeforeBeginPlay = 0;
    TArray<FString> Events;

    void OnRep_Rows() { ++RowsChanged; }
    void OnRep_Look() { ++LookChanged; }
    void OnRep_Counter() { ++CounterChanged; }
    void OnRep_Target() { ++TargetChanged; }

    void BeginPlay() override {
        Super::BeginPlay();
        ScoreAtBeginPlay = Score;
        HandlersBeforeBeginPlay = RowsChanged + LookChanged + CounterChanged + TargetChanged;
    }

    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override {
        Super::GetLifetimeReplicatedProps(Out);
        Out.Add(&ATestRecordActor::Phase);
        Out.Add(&ATestRecordActor::Score, &ATestRecordActor::OnRep_Look);
        Out.Add(&ATestRecordActor::EndsAt);
        Out.Add(&ATestRecordActor::Banner, &ATestRecordActor::OnRep_Look);
        Out.Add(&ATestRecordActor::Rows, &ATestRecordActor::OnRep_Rows);
        Out.Add(&ATestRecordActor::Tiles);
        Out.Add(&ATestRecordActor::Counter, &ATestRecordActor::OnRep_Counter);
        Out.Add(&ATestRecordActor::Seq);
        Out.Add(&ATestRecordActor::From);
        Out.Add(&ATestRecordActor::Target, &ATestRecordActor::OnRep_Target);
    }

    // Who reads as this machine's copy of the actor passed, or null.
    void MulticastEvent(const FString& Text, ETestPhase P, AActor* Who = nullptr);
    void MulticastEvent_Implementation(const FString& Text, ETestPhase P, AActor* Who) {
        Events.Add(FString::Printf("%s/%d/%d/%s", *Text, int(P), Score,
                                   Who == this ? "self"
                                   : Who       ? "other"
                                               : "none"));
    }
};

// The player's pawn: a skip-owner move counter and calls in both directions.
class ATestPawn : public APawn {
    DECLARE_CLASS(ATestPawn, APawn)
public:
    ATestPawn() {
        bReplicates = true;
        bAlwaysRelevant = true;
        NetUpdateFrequency = 60.f;
    }

    uint8 SwingCount = 0;
    FString DisplayName;
    int32 SwingsSeen = 0;
    TArray<FString> ServerRequests;
    TArray<FIntPoint> ClientMoves;

    void OnRep_Swing() { ++SwingsSeen; }

    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override {
        Super::GetLifetimeReplicatedProps(Out);
        Out.Add(&ATestPawn::SwingCount, &ATestPawn::OnRep_Swing, COND_SkipOwner);
        Out.Add(&ATestPawn::DisplayName);
    }

    void ServerRequest(const FString& What, ETestPhase P);
    void ServerRequest_Implementation(const FString& What, ETestPhase P) {
        ServerRequests.Add(FString::Printf("%s/%d", *What, int(P)));
    }
    void ClientMove(FIntPoint To);
    void ClientMove_Implementation(FIntPoint To) { ClientMoves.Add(To); }
    void ServerTiles(const TArray<FIntPoint>& Tiles);
    void ServerTiles_Implementation(const TArray<FIntPoint>& Tiles) {
        ServerRequests.Add(FString::Printf("tiles %d", Tiles.Num()));
    }
};

// Logs players in with a pawn each and remembers what the login hooks saw.
class ATestGameMode : public AGameModeBase {
    DECLARE_CLASS(ATestGameMode, AGameModeBase)
public:
    TArray<FString> SeenOptions;
    int32 PostLogins = 0;
    int32 Logouts = 0;
    FString RefuseWith;

    void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& Id,
                  FString& Error) override {
        Super::PreLogin(Options, Address, Id, Error);
        if (!RefuseWith.IsEmpty()) Error = RefuseWith;
    }
    FString InitNewPlayer(APlayerController* PC, const FUniqueNetIdRepl& Id, const FString& Options,
                          const FString& Portal) override {
        SeenOptions.Add(Options);
        return Super::InitNewPlayer(PC, Id, Options, Portal);
    }
    void PostLogin(APlayerController* PC) override {
        Super::PostLogin(PC);
        ++PostLogins;
        ATestPawn* Pawn = GetWorld()->SpawnActor<ATestPawn>(FVector(100, 200, 0));
        Pawn->DisplayName = FString::Printf("P%d", PostLogins);
        PC->Possess(Pawn);
    }
    void Logout(AController* Exiting) override {
        ++Logouts;
        if (APawn* P = Exiting ? Exiting->GetPawn() : nullptr) P->Destroy();
        Super::Logout(Exiting);
    }
};
