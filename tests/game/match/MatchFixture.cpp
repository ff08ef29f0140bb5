/*
 * Builds a fresh world and game mode for each test and lets the test drive them by hand. SetUp
 * fills the pointers that the other helpers work through. A test then lays tiles, adds players,
 * forces the playing phase, steps time with Frame and reads the collected messages with TakeLines.
 * TearDown takes back the log sink and the command line.
 */
#include "tests/game/match/MatchFixture.h"

#include "engine/core/CommandLine.h"

void FMatchFixture::SetUp() {
    SavedCommandLine = FCommandLine::Get();
    // Set before the game mode is spawned, so the user directory is already the temporary one when
    // it starts.
    FCommandLine::Set(SavedCommandLine + " -userdir=\"" + UserDir.Path + "\"");
    World = NewObject<UWorld>();
    GM = World->SpawnActor<AJIGameMode>();
    World->SetAuthGameMode(GM);
    GS = GM->GetJIGameState();
    ASSERT_NE(GS, nullptr);
    Arena = GS->World;
    ASSERT_NE(Arena, nullptr);
    World->BeginPlay();
    // Added after BeginPlay, so messages logged during start-up do not reach Lines.
    Sink = FLog::AddSink([this](const char* Category, ELogVerbosity, const FString& Text) {
        if (FString(Category) == "LogJIGame") Lines.Add(Text);
    });
}

void FMatchFixture::TearDown() {
    FLog::RemoveSink(Sink);
    World->CleanupWorld(EEndPlayReason::Quit);
    FCommandLine::Set(SavedCommandLine);
}

void FMatchFixture::Sketch(FIntPoint Origin, std::initializer_list<const char*> Rows) {
    int32 Y = 0;
    for (const char* Row : Rows) {
        for (int32 X = 0; Row[X]; ++X) {
            EJITileKind Kind = EJITileKind::None;
            switch (Row[X]) {
                case '.':
                    Kind = EJITileKind::Floor;
                    break;
                case 'i':
                    Kind = EJITileKind::Ice;
                    break;
                case 'w':
                    Kind = EJITileKind::BreakableWall;
                    break;
                case 's':
                    Kind = EJITileKind::Snowman;
                    break;
                case 'l':
                    Kind = EJITileKind::LowPropA;
                    break;
                case '#':
                    Kind = EJITileKind::Solid;
                    break;
                // Other characters, a space included, write None over the tile rather than
                // skipping it.
                default:
                    break;
            }
            const FIntPoint Tile{Origin.X + X, Origin.Y + Y};
            Arena->TileKinds.Add(Tile, Kind);
            Arena->PristineKinds.Add(Tile, Kind);
        }
        ++Y;
    }
}

AJIPenguin* FMatchFixture::Player(const char* Name, EJITeam Team, FIntPoint Tile, EJIDir Facing) {
    AJIPenguin* P = GM->SpawnPenguin(Name, false);
    P->Teleport(Tile, Facing);
    P->Team = Team;
    P->bInMatch = true;
    GM->MatchPenguins.Add(P);
    return P;
}

void FMatchFixture::Frame(float Seconds) {
    // Time is absolute and the tick step stays 0.016, so one call can jump whole seconds.
    SetTime(Seconds);
    GM->Tick(0.016f);
}

TArray<FString> FMatchFixture::TakeLines() {
    TArray<FString> Out = Lines;
    Lines.Empty();
    return Out;
}

void FMatchFixture::StartPlay(int32 MapIndex, float PhaseEnd) {
    GS->MapIndex = MapIndex;
    GS->Phase = EJIPhase::Playing;
    GS->PhaseEnd = PhaseEnd;
    // Keeps both events from falling due before the phase ends.
    GS->NextCannonAt = PhaseEnd;
    GS->NextSeagullAt = PhaseEnd;
}
