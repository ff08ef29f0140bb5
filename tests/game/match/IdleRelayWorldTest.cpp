// The relay client's waiting world: a standalone world of an online game instance holds no
// penguins, no bots and no rankings; every other world plays as usual.
#include <gtest/gtest.h>

#include "engine/core/CommandLine.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/match/JIGameMode.h"
#include "tests/engine/core/TempDir.h"

// Each case builds a fresh world from a game instance and a net mode, logs one player in and
// compares the outcome with bIdle. Only the online instance in a standalone world is idle; the
// same instance in a listen server plays normally, so neither condition is enough alone.
TEST(IdleRelayWorld, OnlyTheOnlineInstancesStandaloneWorldWaitsEmpty) {
    enum class EInstance { None, Engine, Offline, Online };
    struct FCase {
        const char* Name;
        EInstance Instance;
        ENetMode Mode;
        bool bIdle;
    };
    const FCase Cases[] = {
        {"relay client waiting", EInstance::Online, NM_Standalone, true},
        {"offline game", EInstance::Offline, NM_Standalone, false},
        {"listen host", EInstance::Online, NM_ListenServer, false},
        {"engine's own game instance", EInstance::Engine, NM_Standalone, false},
        {"no game instance", EInstance::None, NM_Standalone, false},
    };
    const FString Saved = FCommandLine::Get();
    FTempDir UserDir;
    // With three bots asked for here, a bot count of zero in the idle case comes from the idle
    // rule and not from an empty request.
    FCommandLine::Set("-JIBots=3 -userdir=\"" + UserDir.Path + "\"");
    for (const FCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        UWorld* World = NewObject<UWorld>();
        World->SetNetMode(Case.Mode);
        UGameInstance* GI = nullptr;
        if (Case.Instance == EInstance::Engine) GI = NewObject<UGameInstance>();
        if (Case.Instance == EInstance::Offline || Case.Instance == EInstance::Online) {
            UJIGameInstance* JI = NewObject<UJIGameInstance>();
            JI->bOnline = Case.Instance == EInstance::Online;
            GI = JI;
        }
        // The net mode and the game instance are both in place before the game mode is spawned and
        // BeginPlay runs.
        World->SetGameInstance(GI);
        AJIGameMode* GM = World->SpawnActor<AJIGameMode>();
        World->SetAuthGameMode(GM);
        World->BeginPlay();
        EXPECT_EQ(GM->IsIdleRelayWorld(), Case.bIdle);

        FString Error;
        // The login itself still succeeds in an idle world: the controller exists and only its
        // pawn stays null.
        APlayerController* PC = GM->LoginPlayer("?Name=Ann", "", FUniqueNetIdRepl(), nullptr, Error);
        ASSERT_NE(PC, nullptr) << *Error;
        EXPECT_EQ(PC->GetPawn() == nullptr, Case.bIdle) << "the player's penguin";
        EXPECT_EQ(GM->BotTeams.Num(), Case.bIdle ? 0 : 3);
        EXPECT_EQ(GM->bRankingsLoaded, !Case.bIdle);
        // Asking for bots later (the B key) spawns none there either.
        GM->SetBots(5, 1, nullptr);
        EXPECT_EQ(GM->BotTeams.Num(), Case.bIdle ? 0 : 5);
        World->CleanupWorld(EEndPlayReason::Quit);
    }
    // The command line is shared by the whole process, so the saved one goes back for the tests
    // that follow.
    FCommandLine::Set(Saved);
}
