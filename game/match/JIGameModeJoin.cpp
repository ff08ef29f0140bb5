// Login, first names, renames, going away and leaving the server.
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/core/Random.h"
#include "engine/world/GameplayStatics.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"
#include "game/match/JINameRules.h"

namespace {
// Brings players in, names them, and takes them out again. InitNewPlayer only notes the wished
// name and the seat option under the controller; PostLogin collects both, spawns a penguin and
// possesses it. SetAway parks a penguin without destroying it, while Logout destroys it. Both take
// it out of MatchPenguins before CheckRoundEnd, so a leaver no longer counts. JoinAnnounceAt links
// PostLogin with RenamePenguin: a positive value means the arrival has not been announced yet.
constexpr float JoinAnnounceDelay = 2.5f;
constexpr int32 ParkingColumns = 40;
}  // namespace

// The notes are made whatever Error says, and the base class's answer is returned unchanged.
FString AJIGameMode::InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId,
                                   const FString& Options, const FString& Portal) {
    const FString Error = Super::InitNewPlayer(NewPlayerController, UniqueId, Options, Portal);
    if (UGameplayStatics::HasOption(Options, "Seat")) SeatedPlayers.Add(NewPlayerController);
    // The name later reaches the rankings file and every system line: it is made safe here already.
    const FString Name = JINameRules::JoinOptionName(UGameplayStatics::ParseOption(Options, "Name"),
                                                     FPlatformMisc::GetComputerName());
    if (!Name.IsEmpty()) RequestedNames.Add(NewPlayerController, Name);
    return Error;
}

void AJIGameMode::PostLogin(APlayerController* NewPlayer) {
    Super::PostLogin(NewPlayer);
    if (!NewPlayer) return;
    const TWeakObjectPtr<APlayerController> Key(NewPlayer);
    // Both notes are taken out before the early returns below, so none is left behind for a
    // controller that gets no penguin.
    const bool bSeated = SeatedPlayers.Remove(Key) > 0;
    FString Name = RequestedNames.FindRef(Key);
    RequestedNames.Remove(Key);

    // With this switch the host's own local player gets no penguin; remote players go on as usual.
    if (FParse::Param(FCommandLine::Get(), "JIHostOnly") && NewPlayer->IsLocalController()) return;
    if (IsIdleRelayWorld()) return;

    if (Name.IsEmpty()) Name = FString::Printf("Penguin%d", NextPenguinNumber++);
    AJIPenguin* Penguin = SpawnPenguin(Name, false);
    if (!Penguin) return;

    // A seated player owns a penguin from the start, but it is parked and hidden without a "left"
    // line. Rank record, look options and join announcement are skipped.
    if (bSeated) {
        NewPlayer->Possess(Penguin);
        SetAway(Penguin, true, true);
        if (Penguin->IsRemoteOnServer()) Penguin->ClientSetMove(Penguin->Move);
        return;
    }

    int32 Hat = 0;
    if (FParse::Value(FCommandLine::Get(), "JIHat=", Hat)) {
        Penguin->HatIndex = Hat;
        Penguin->OnRep_Look();
    }
    int32 VoteMap = 0;
    // Clamped, so any number on the command line ends up from 0 to 4: 9 becomes 4.
    if (FParse::Value(FCommandLine::Get(), "JIVoteMap=", VoteMap))
        Penguin->VoteMap = FMath::Clamp(VoteMap, 0, 4);
    FIntPoint SpawnAt;
    if (ReadSpawnAtOption(SpawnAt)) Penguin->Teleport(SpawnAt, EJIDir::Up);
    NewPlayer->Possess(Penguin);
    ApplyRankRecord(Penguin);
    if (Penguin->IsRemoteOnServer()) Penguin->ClientSetMove(Penguin->Move);
    // The delay leaves time for a rename, so the newcomer can be announced once under the chosen
    // name.
    Penguin->JoinAnnounceAt = Now() + JoinAnnounceDelay;
}

void AJIGameMode::Logout(AController* Exiting) {
    if (Exiting) {
        if (AJIPenguin* Penguin = Cast<AJIPenguin>(Exiting->GetPawn())) {
            // The line needs the name, so it is written before the penguin is destroyed.
            SystemMessage(FString::Printf("%s left.", *Penguin->DisplayName));
            MatchPenguins.Remove(TWeakObjectPtr<AJIPenguin>(Penguin));
            Penguin->Destroy();
            const AJIGameState* GS = GetJIGameState();
            // A leaver may have been the last one standing of a side, so the round is judged
            // again.
            if (GS && GS->Phase == EJIPhase::Playing) CheckRoundEnd(FString());
        }
        if (APlayerController* PC = Cast<APlayerController>(Exiting)) {
            // Clears notes that PostLogin has not collected, for a controller that leaves early.
            RequestedNames.Remove(PC);
            SeatedPlayers.Remove(PC);
        }
    }
    Super::Logout(Exiting);
}

// Empty, so the engine's usual restart spawns no pawn of its own; penguins come from SpawnPenguin.
void AJIGameMode::RestartPlayer(AController*) {}

// Used for players and bots alike. It does not possess the penguin or announce it; that is up to
// the caller.
AJIPenguin* AJIGameMode::SpawnPenguin(const FString& Name, bool bBot) {
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    const FIntPoint Tile = RandomFreeLobbyTile();
    FActorSpawnParameters Params;
    // The lobby tile may be shared when all are taken, so an overlap must not make the spawn fail.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // A tile is 100 units wide: tile (3, 5) lies at (300, 500). Teleport below then sets the same
    // place in the penguin's own tile state.
    AJIPenguin* Penguin = World->SpawnActor<AJIPenguin>(FVector(Tile.X * 100.0, Tile.Y * 100.0, 0.0),
                                                        FRotator::ZeroRotator(), Params);
    if (!Penguin) return nullptr;
    Penguin->DisplayName = Name;
    Penguin->bIsBot = bBot;
    Penguin->Teleport(Tile, EJIDir::Up);
    return Penguin;
}

// Asking for the state it already has does nothing, so a penguin is not parked, renamed or
// announced twice.
void AJIGameMode::SetAway(AJIPenguin* Penguin, bool bNewAway, bool bSilent) {
    if (!Penguin || Penguin->bAway == bNewAway) return;
    Penguin->bAway = bNewAway;
    Penguin->SetActorHiddenInGame(bNewAway);
    if (bNewAway) {
        if (!bSilent) SystemMessage(FString::Printf("%s left.", *Penguin->DisplayName));
        if (Penguin->bInMatch) {
            // Removed from the list and unmarked before the round is judged, or the leaver would
            // still count as a player.
            MatchPenguins.Remove(TWeakObjectPtr<AJIPenguin>(Penguin));
            Penguin->bInMatch = false;
            const AJIGameState* GS = GetJIGameState();
            if (GS && GS->Phase == EJIPhase::Playing) CheckRoundEnd(FString());
        }
        Penguin->bFrozen = false;
        Penguin->OnRep_Frozen();
        Penguin->Team = EJITeam::None;
        Penguin->VoteHat = -1;
        Penguin->VoteMap = -1;
        Penguin->HatIndex = -1;
        Penguin->bKeyHeld = false;
        // Parked tiles lie outside every grid, so a parked penguin blocks nobody.
        const int32 K = ParkedCount % ParkingColumns;
        // ParkedCount only grows, and the remainder spreads penguins over 40 columns: a count of
        // 41 gives K = 1 and tile (-61, -60). The 41st shares a tile with the first.
        Penguin->Teleport({-60 - K, -60}, EJIDir::Down);
        ++ParkedCount;
    } else {
        // Coming back gives a new numbered name; the name used before going away is not restored.
        Penguin->DisplayName = FString::Printf("Penguin%d", NextPenguinNumber++);
        Penguin->Teleport(RandomFreeLobbyTile(), EJIDir::Up);
        SystemMessage(FString::Printf("%s waddled in.", *Penguin->DisplayName));
    }
    Penguin->OnRep_Look();
}

void AJIGameMode::RenamePenguin(AJIPenguin* Penguin, const FString& Name) {
    const FString Clean = JINameRules::CleanRenameName(Name);
    if (!Penguin || !JINameRules::IsUsableName(Clean)) return;
    // A change of letter case alone counts as the same name and is dropped.
    if (Clean.Equals(Penguin->DisplayName, ESearchCase::IgnoreCase)) return;
    // The penguin itself is left out of the check, so its present name does not block the new one.
    const FString NewName = JINameRules::UniqueName(
        Clean, [&](const FString& Candidate) { return IsNameTaken(Penguin, Candidate); });

    // Zero or less means the arrival line is already out, so the change is reported as a rename.
    // Otherwise the arrival is announced now under the new name, and -1 keeps it from being
    // announced again.
    if (Penguin->JoinAnnounceAt <= 0.f) {
        const FString OldName = Penguin->DisplayName;
        Penguin->DisplayName = NewName;
        SystemMessage(FString::Printf("%s is now called %s.", *OldName, *NewName));
    } else {
        Penguin->DisplayName = NewName;
        Penguin->JoinAnnounceAt = -1.f;
        SystemMessage(FString::Printf("%s waddled in.", *NewName));
    }
    // Runs after the name has changed, so the record applied is the one for the new name.
    ApplyRankRecord(Penguin);
}

// Compares without regard to case and looks at every penguin in the world, bots and parked ones
// included.
bool AJIGameMode::IsNameTaken(const AJIPenguin* Ignore, const FString& Name) const {
    for (const AJIPenguin* P : GetWorld()->ActorsOf<AJIPenguin>())
        if (P != Ignore && P->DisplayName.Equals(Name, ESearchCase::IgnoreCase)) return true;
    return false;
}

FIntPoint AJIGameMode::RandomFreeLobbyTile() {
    const AJIWorld* W = GetArenaWorld();
    if (!W || W->LobbySpawnTiles.IsEmpty()) return FIntPoint();
    TArray<FIntPoint> Free;
    // Null asks whether the tile can be entered by nobody in particular.
    for (const FIntPoint& Tile : W->LobbySpawnTiles)
        if (CanEnterTile(nullptr, Tile)) Free.Add(Tile);
    // A full lobby still yields a tile: the first one is shared rather than refusing the spawn.
    if (Free.IsEmpty()) return W->LobbySpawnTiles[0];
    return Free[FMath::RandPick(Free.Num())];
}

bool AJIGameMode::ReadSpawnAtOption(FIntPoint& OutTile) const {
    FString Value;
    // The last argument keeps the value from being cut at a separator; otherwise "12,7" would lose
    // its second number.
    if (!FParse::Value(FCommandLine::Get(), "JISpawnAt=", Value, false)) return false;
    return ParseTileOption(Value, OutTile);
}

// Returns false only when there is no comma, and OutTile is then untouched. "12,-7" gives (12,
// -7), "abc,4x" gives (0, 4) and "5," gives (5, 0).
bool AJIGameMode::ParseTileOption(const FString& Value, FIntPoint& OutTile) {
    const int32 Comma = Value.Find(",");
    if (Comma == INDEX_NONE) return false;
    // A leading decimal number with an optional sign, 0 when no digit leads; clamped, never overflows.
    const auto ReadInt = [](std::string_view Text) {
        size_t I = 0;
        bool bNegative = false;
        if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) bNegative = Text[I++] == '-';
        int64 N = 0;
        // Capping at 2147483648 after each digit keeps the next multiplication by ten well inside
        // 64 bits, however long the number is. That cap still lets the smallest int32 through once
        // negated; the clamp below brings a positive one down to 2147483647.
        for (; I < Text.size() && Text[I] >= '0' && Text[I] <= '9'; ++I)
            N = std::min<int64>(N * 10 + (Text[I] - '0'), 1ll << 31);
        N = bNegative ? -N : N;
        return static_cast<int32>(FMath::Clamp<int64>(N, INT32_MIN, INT32_MAX));
    };
    const std::string_view Text(Value);
    // A comma at the very end is fine: substr at the text's length gives an empty view, which
    // reads as 0.
    OutTile = {ReadInt(Text.substr(0, static_cast<size_t>(Comma))),
               ReadInt(Text.substr(static_cast<size_t>(Comma) + 1))};
    return true;
}
