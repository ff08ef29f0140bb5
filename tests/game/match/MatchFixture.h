// A host world with the game mode, its match record and arena, stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/core/TempDir.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

class FMatchFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws tiles from Origin: '.' floor, 'i' ice, 'w' wall block, 's' snowman, 'l' low prop, '#' solid.
    void Sketch(FIntPoint Origin, std::initializer_list<const char*> Rows);
    // A match penguin standing on Tile.
    AJIPenguin* Player(const char* Name, EJITeam Team, FIntPoint Tile, EJIDir Facing = EJIDir::Down);
    void SetTime(float Seconds) { World->TimeSeconds = Seconds; }
    // One game-mode frame at the given time.
    void Frame(float Seconds);
    // System lines the host sent since the last call.
    TArray<FString> TakeLines();
    void StartPlay(int32 MapIndex, float PhaseEnd = 1000.f);

    UWorld* World = nullptr;
    AJIGameMode* GM = nullptr;
    AJIGameState* GS = nullptr;
    AJIWorld* Arena = nullptr;
    TArray<FString> Lines;
    uint64 Sink = 0;
    // The rankings file of the matches a test ends lands here.
    FTempDir UserDir;
    FString SavedCommandLine;
};
