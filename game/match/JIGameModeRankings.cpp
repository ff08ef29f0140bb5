// The rankings table on the host: read once, written after every match with a human, its top ten
// published to every machine, and the weapon locks that follow a player's totals.
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

FString AJIGameMode::RankingsPath() const { return FPaths::ProjectSavedDir() + FJIRankings::FileName; }

void AJIGameMode::LoadRankings() {
    bRankingsLoaded = true;
    bRankingsUnreadable = FJIRankings::Read(RankingsPath(), RankRecords) == EJIRankRead::Unreadable;
}

void AJIGameMode::SaveRankings() {
    // A table that failed to load would replace every earlier record with this run's alone.
    if (bRankingsUnreadable) {
        UE_LOG(LogJIGame, Error, "The rankings were not saved: %s could not be read at start.",
               *RankingsPath());
        return;
    }
    FJIRankings::Write(RankingsPath(), RankRecords);
}

void AJIGameMode::PublishRankings() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->Rankings = FJIRankings::Board(RankRecords);
    GS->OnRep_Rankings();
}

void AJIGameMode::ApplyRankRecord(AJIPenguin* Penguin) {
    if (!Penguin || Penguin->bIsBot) return;
    if (!bRankingsLoaded) LoadRankings();
    const FJIRankRecord* Record = RankRecords.Find(FJIRankings::KeyOf(Penguin->DisplayName));
    Penguin->TotalWins = Record ? Record->Wins : 0;
    Penguin->TotalGames = Record ? Record->Games : 0;
    const int32 Weapon = FJIRankings::AllowedWeapon(Penguin->DesiredWeapon, Penguin->WeaponIndex,
                                                    Penguin->TotalWins, Penguin->TotalGames);
    if (Weapon == Penguin->WeaponIndex) return;
    Penguin->WeaponIndex = Weapon;
    Penguin->OnRep_Look();
}
