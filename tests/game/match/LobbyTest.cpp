/*
 * Takes penguins from the lobby pads through the countdown into a started match. Stepping onto a
 * tile sets a penguin's side and votes at once, while the banner, the hat preview and the change
 * of phase wait for the next Frame. Some tests let the countdown launch the match, others call
 * StartMatch with their own sides to reach balancing, hats or forced maps directly. TakeLines
 * empties the collected chat, so it is called before the step whose lines matter.
 */
#include "engine/core/CommandLine.h"
#include "game/characters/JILeopard.h"
#include "tests/game/match/MatchFixture.h"

namespace {
class Lobby : public FMatchFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        for (const auto& Entry : Arena->TileKinds) {
            // Zone 0 is the lobby; the arenas are the zones from 1 up, and pads there are of no
            // use to these tests.
            if (Arena->ZoneOf(Entry.Key) != 0) continue;
            if (Entry.Value == EJITileKind::RedPad) RedPads.Add(Entry.Key);
            if (Entry.Value == EJITileKind::BluePad) BluePads.Add(Entry.Key);
        }
        // The tests index these arrays directly. A failed assertion in SetUp keeps the test body
        // from running, so no test reads past their end.
        ASSERT_GE(RedPads.Num(), 6);
        ASSERT_GE(BluePads.Num(), 6);
        ASSERT_EQ(Arena->RedHatPads.Num(), 6);
        ASSERT_EQ(Arena->MapPads.Num(), 5);
    }
    // A lobby penguin that steps onto the tile at the given time.
    AJIPenguin* Onto(AJIPenguin* P, FIntPoint Tile, float At = 0.f) {
        // The clock is set before the step, because the pad stamps TeamChangedAt with the current
        // time.
        SetTime(At);
        P->Teleport(Tile, EJIDir::Up);
        return P;
    }
    AJIPenguin* Human(const char* Name) { return GM->SpawnPenguin(Name, false); }
    TArray<FIntPoint> RedPads, BluePads;
};
}  // namespace

TEST_F(Lobby, PadsSetTheSideAndKeepTheVotes) {
    AJIPenguin* P = Human("Rosa");
    Onto(P, RedPads[0], 1.f);
    EXPECT_EQ(P->Team, EJITeam::Red);
    EXPECT_FLOAT_EQ(P->TeamChangedAt, 1.f);
    Onto(P, RedPads[1], 2.f);  // same side: the arrival time stays
    EXPECT_FLOAT_EQ(P->TeamChangedAt, 1.f);
    // A hat pad does two things: it sets the side and records its own index as the hat vote.
    Onto(P, Arena->BlueHatPads[4], 3.f);
    EXPECT_EQ(P->Team, EJITeam::Blue);
    EXPECT_EQ(P->VoteHat, 4);
    EXPECT_FLOAT_EQ(P->TeamChangedAt, 3.f);
    // A map pad belongs to neither side, so the side is cleared, but the earlier hat vote stays.
    Onto(P, Arena->MapPads[2], 4.f);
    EXPECT_EQ(P->Team, EJITeam::None);
    EXPECT_EQ(P->VoteHat, 4);
    EXPECT_EQ(P->VoteMap, 2);

    // A penguin in a match is not touched by the pads.
    P->bInMatch = true;
    P->Team = EJITeam::Red;
    // The penguin is on red and steps onto a blue pad, so a pad that still worked would show.
    Onto(P, BluePads[0], 5.f);
    EXPECT_EQ(P->Team, EJITeam::Red);
}

TEST_F(Lobby, CountdownBannerStartsStopsAndLaunches) {
    Onto(Human("A1"), RedPads[0]);
    Onto(Human("B1"), RedPads[1]);
    Onto(Human("C1"), BluePads[0]);
    // Three penguins on pads are one short of the four a launch needs, so the phase stays Lobby.
    Frame(0.f);
    EXPECT_EQ(GS->Phase, EJIPhase::Lobby);
    EXPECT_EQ(GS->Banner,
              "We need 1 more player(s) to launch the game (4 at least). Bots can fill in: /bots <number>");
    AJIPenguin* D = Onto(Human("D1"), BluePads[1], 1.f);
    TakeLines();
    // The countdown starts at 1 and would end at 11. The banner rounds up: at 1.5 there are 9.5 s
    // left and it still says 10, at 10.9 it says 1.
    Frame(1.f);
    EXPECT_EQ(GS->Phase, EJIPhase::Countdown);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"The game will launch any second."}));
    EXPECT_EQ(GS->Banner, "The game will launch any second... 10");
    Frame(1.5f);
    EXPECT_EQ(GS->Banner, "The game will launch any second... 10");
    Frame(10.9f);
    EXPECT_EQ(GS->Banner, "The game will launch any second... 1");

    // Stepping off cancels without a line; coming back starts the ten seconds again.
    Onto(D, Arena->LobbySpawnTiles[0], 10.95f);
    // Just before the launch at 11, so the cancel is shown to work up to the end.
    Frame(10.95f);
    EXPECT_EQ(GS->Phase, EJIPhase::Lobby);
    EXPECT_TRUE(TakeLines().IsEmpty());
    Onto(D, BluePads[1], 12.f);
    Onto(Human("E1"), RedPads[2], 12.f);
    Frame(12.f);
    EXPECT_EQ(GS->Banner, "The game will launch any second... 10   (odd number of players: one sits out)");
    // Restarted at 12, the countdown runs to 22; what passed of the first one does not count.
    Frame(21.99f);
    EXPECT_EQ(GS->Phase, EJIPhase::Countdown);
    Frame(22.f);
    EXPECT_EQ(GS->Phase, EJIPhase::Starting);
    // The Starting phase lasts three seconds.
    EXPECT_FLOAT_EQ(GS->PhaseEnd, 25.f);
    EXPECT_TRUE(GS->Banner.IsEmpty());
    EXPECT_EQ(GM->MatchPenguins.Num(), 4);
    // One of the three reds sat out and stays in the lobby without a side.
    int32 Outside = 0;
    // Five penguins stood on pads and four are in the match.
    for (AJIPenguin* P : World->GetActorsOfClass<AJIPenguin>()) Outside += P->bInMatch ? 0 : 1;
    EXPECT_EQ(Outside, 1);
}

TEST_F(Lobby, LaunchBalancesMovingBotsFirstThenTheLatestArrival) {
    AJIPenguin* Early = Onto(Human("Early"), RedPads[0], 1.f);
    AJIPenguin* Late = Onto(Human("Late"), RedPads[1], 3.f);
    AJIPenguin* Middle = Onto(Human("Middle"), RedPads[2], 2.f);
    AJIPenguin* Bot = GM->SpawnBot();
    Onto(Bot, RedPads[3], 0.5f);
    TakeLines();
    // Four reds face no blues, so two must move: the bot although it came first, then Late, whose
    // time of 3 is the latest.
    GM->StartMatch({Early, Late, Middle, Bot}, {});
    const TArray<FString> Lines = TakeLines();
    ASSERT_GE(Lines.Num(), 3);
    // This is the first line and the welcome follows directly, so the bot's move is not announced.
    EXPECT_EQ(Lines[0], "Late switches to team blue to even out the teams.");
    EXPECT_EQ(Lines[1], "Welcome to icebound players!");
    // The bot's remembered side, 2 for blue, changes with the move.
    EXPECT_EQ(GM->BotTeams.FindRef(Bot), 2);
    EXPECT_EQ(Early->Team, EJITeam::Red);
    EXPECT_EQ(Middle->Team, EJITeam::Red);
    EXPECT_EQ(Bot->Team, EJITeam::Blue);
    EXPECT_EQ(Late->Team, EJITeam::Blue);
    ASSERT_EQ(GM->MatchPenguins.Num(), 4);
    // Reds come first, then blues, and those who moved follow in the order they moved.
    EXPECT_EQ(GM->MatchPenguins[0].Get(), Early);
    EXPECT_EQ(GM->MatchPenguins[1].Get(), Middle);
    EXPECT_EQ(GM->MatchPenguins[2].Get(), Bot);
    EXPECT_EQ(GM->MatchPenguins[3].Get(), Late);
    // Everyone stands still in the arena, facing the other side.
    const int32 Zone = GS->ArenaIndex + 1;
    for (const auto& Entry : GM->MatchPenguins) {
        const AJIPenguin* P = Entry.Get();
        EXPECT_EQ(Arena->ZoneOf(P->Tile), Zone) << *P->DisplayName;
        EXPECT_FALSE(P->bCanMove);
        EXPECT_EQ(P->Move.Facing, P->Team == EJITeam::Red ? EJIDir::Right : EJIDir::Left);
        EXPECT_EQ(P->HatIndex, P->Team == EJITeam::Red ? GS->RedHat : GS->BlueHat);
    }
}

TEST_F(Lobby, HatsDifferAndHumansDecideTheMap) {
    TArray<AJIPenguin*> Red, Blue;
    for (int32 I = 0; I < 2; ++I) {
        // Both sides vote for the same hat position, which forces the rule that blue must wear
        // another hat.
        Red.Add(Onto(Human(*FString::Printf("Red%d", I)), Arena->RedHatPads[2]));
        Blue.Add(Onto(Human(*FString::Printf("Blue%d", I)), Arena->BlueHatPads[2]));
        Red[I]->VoteMap = 3;
        Blue[I]->VoteMap = 3;
    }
    // Bots vote elsewhere, but humans vote here.
    for (int32 I = 0; I < 2; ++I) {
        // These bots stand on plain pads, so they give a map vote but no hat vote.
        AJIPenguin* B = GM->SpawnBot();
        B->VoteMap = 1;
        (I == 0 ? Red : Blue).Add(Onto(B, I == 0 ? RedPads[0] : BluePads[0]));
    }
    Frame(0.f);  // the lobby preview: both sides wear the hat on pad 2
    EXPECT_EQ(Red[0]->HatIndex, GS->HatChoices[2]);
    EXPECT_EQ(Blue[0]->HatIndex, GS->HatChoices[2]);
    // Drops what the preview frame wrote, so that only the launch lines are counted below.
    TakeLines();
    GM->StartMatch(Red, Blue);
    EXPECT_EQ(GS->RedHat, GS->HatChoices[2]);
    EXPECT_NE(GS->BlueHat, GS->RedHat);
    EXPECT_EQ(GS->MapIndex, 3);
    EXPECT_EQ(GS->ArenaIndex, 4);  // six players: the medium arena
    ASSERT_NE(GM->GetLiveLeopard(), nullptr);
    EXPECT_EQ(GS->Leopard.Get(), GM->GetLiveLeopard());
    const TArray<FString> Lines = TakeLines();
    // Welcome, map and advice. The sides are level at three each, so no line about switching comes
    // first.
    ASSERT_EQ(Lines.Num(), 3);
    EXPECT_TRUE(Lines[1].StartsWith("Map: Bomb Bay. Red wears the ")) << *Lines[1];
    EXPECT_EQ(
        Lines[2],
        "Space drops a bomb. Break your wall, beat the leopard, freeze the other team. Best of 5 rounds!");

    // The frame at the end of the Starting phase begins round 1 and lets the penguins move.
    Frame(GS->PhaseEnd);
    EXPECT_EQ(GS->Phase, EJIPhase::Playing);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Round 1 of 5 - fight!"}));
    for (const auto& Entry : GM->MatchPenguins) EXPECT_TRUE(Entry.Get()->bCanMove);
}

TEST_F(Lobby, ForcedMapAndBombSize) {
    const FString Saved = FCommandLine::Get();
    struct Case {
        const char* Options;
        int32 Map, Arena;
    };
    // A forced map is held to the range 0 to 4: 9 becomes 4 and -2 becomes 0. On map 3 the forced
    // size 7 gives the largest arena, 5, although only four play.
    const Case Cases[] = {{" -JIMap=9", 4, 6}, {" -JIMap=3 -JIBombSize=7", 3, 5}, {" -JIMap=-2", 0, 0}};
    for (const Case& C : Cases) {
        FCommandLine::Set(Saved + C.Options);
        TArray<AJIPenguin*> Red, Blue;
        for (int32 I = 0; I < 2; ++I) {
            Red.Add(Onto(Human("R"), RedPads[I]));
            Blue.Add(Onto(Human("B"), BluePads[I]));
        }
        GM->StartMatch(Red, Blue);
        EXPECT_EQ(GS->MapIndex, C.Map) << C.Options;
        EXPECT_EQ(GS->ArenaIndex, C.Arena) << C.Options;
        // StartMatch leaves its penguins and maybe a leopard in the world; they go so that the
        // next case starts with its own four only.
        for (AJIPenguin* P : World->GetActorsOfClass<AJIPenguin>()) P->Destroy();
        for (AJILeopard* L : World->GetActorsOfClass<AJILeopard>()) L->Destroy();
        GM->MatchPenguins.Empty();
    }
    FCommandLine::Set(Saved);
}

TEST_F(Lobby, ASideThatEmptiedWhileStartingEndsTheMatchAtPlayStart) {
    TArray<AJIPenguin*> Red, Blue;
    for (int32 I = 0; I < 2; ++I) {
        Red.Add(Onto(Human(*FString::Printf("Red%d", I)), RedPads[I]));
        Blue.Add(Onto(Human(*FString::Printf("Blue%d", I)), BluePads[I]));
        Red[I]->VoteMap = Blue[I]->VoteMap = 0;
    }
    GM->StartMatch(Red, Blue);
    // The blues vanish after the launch but before play. Nothing ends the match at that moment;
    // the check comes when the Starting phase runs out.
    for (AJIPenguin* P : Blue) P->Destroy();
    TakeLines();
    Frame(GS->PhaseEnd);
    EXPECT_EQ(GS->Phase, EJIPhase::Results);
    EXPECT_EQ(GS->Winner, EJITeam::Red);
    const TArray<FString> Lines = TakeLines();
    ASSERT_FALSE(Lines.IsEmpty());
    // Only the last line is fixed here; other lines may come before it.
    EXPECT_EQ(Lines.Last(), "Team red won the match.");
}
