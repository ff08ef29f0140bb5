/*
 * Plays the leopard against penguins and bombs in a small walled room drawn far from the origin.
 * SetUp gives the room a hunting band, puts the leopard on its mark and holds back its bombs, so a
 * test that wants one has to lift that. Tests then set the clock, place penguins and step frames
 * finely enough for moves, catches and cooldowns to happen in between. Positions are written in
 * the room's own columns and rows and turned into world tiles by At.
 */
#include "engine/core/Random.h"
#include "game/characters/JILeopard.h"
#include "tests/game/match/MatchFixture.h"

namespace {
const FIntPoint O{700, 700};
// Column and row of the sketch to a world tile: At(4, 2) is (704, 702). The floor covers columns 1
// to 11 and rows 1 to 4.
FIntPoint At(int32 X, int32 Y) { return {O.X + X, O.Y + Y}; }

class Leopard : public FMatchFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        // The leopard's behaviour draws random numbers, so a fixed seed keeps the runs repeatable.
        FMath::RandInit(9);
        Sketch(O, {
                      "#############",
                      "#...........#",
                      "#...........#",
                      "#...........#",
                      "#...........#",
                      "#############",
                  });
        StartPlay(3);
        GS->ArenaIndex = 3;
        FJIArenaLayout& A = Arena->Layouts[3];
        A.HuntMinX = O.X + 1;
        // The band ends at column 8 although the floor goes on to column 11, which leaves room for
        // penguins outside it.
        A.HuntMaxX = O.X + 8;
        A.LeopardTile = At(4, 2);
        A.DuelTiles.Empty();
        A.RingWallTiles.Empty();
        L = World->SpawnActor<AJILeopard>();
        GM->SetLeopard(L);
        L->Respawn(At(4, 2));
        // Far beyond the times these tests reach, so it drops no bomb unless a test sets this
        // back.
        L->NextBombAt = 1000.f;
        // One of each side with a star far off, so no catch here ends the match.
        Player("RedKeep", EJITeam::Red, At(11, 4))->StarUntil = 1000.f;
        Player("BlueKeep", EJITeam::Blue, At(11, 3))->StarUntil = 1000.f;
    }
    // Steps from just after the current time up to End and checks at each step that the leopard
    // stays in its band. The last frame falls exactly on End, whatever the steps added up to.
    void RunTo(float End, float Step = 0.02f) {
        for (float T = World->TimeSeconds + Step; T < End; T += Step) {
            Frame(T);
            EXPECT_GE(L->Tile.X, Arena->Layouts[3].HuntMinX);
            EXPECT_LE(L->Tile.X, Arena->Layouts[3].HuntMaxX);
        }
        Frame(End);
    }
    AJILeopard* L = nullptr;
};
}  // namespace

TEST_F(Leopard, CatchesAPenguinAFewTenthsAfterItArrivesThenWaitsItsCooldown) {
    SetTime(10.f);
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(6, 2));
    AJIPenguin* Mate = Player("Mate", EJITeam::Red, At(4, 3));
    // Foe sets out at 10 and arrives beside the leopard at 10.3, while Mate already stands next to
    // it. They are on different sides, and the leopard catches both.
    Foe->SetMove(At(6, 2), At(5, 2), EJIMoveKind::Walk, EJIDir::Left, 0.3f, false);
    Mate->Teleport(At(4, 3), EJIDir::Up);
    Mate->MoveEndAt = 0.f;
    TakeLines();

    float FirstAt = -1.f, SecondAt = -1.f;
    for (float T = 10.f; T < 13.f; T += 0.01f) {
        Frame(T);
        const int32 Frozen = (Foe->bFrozen ? 1 : 0) + (Mate->bFrozen ? 1 : 0);
        // The catch is timed by the first frame that shows it, so it is exact only to the 0.01 s
        // step.
        if (Frozen >= 1 && FirstAt < 0) FirstAt = T;
        if (Frozen == 2 && SecondAt < 0) SecondAt = T;
    }
    ASSERT_GT(FirstAt, 0.f);
    ASSERT_GT(SecondAt, 0.f);
    EXPECT_GE(FirstAt, 10.12f);  // never at once
    EXPECT_LE(FirstAt, 10.3f + 0.25f + 0.11f);
    // At least 0.6 s lies between two catches; the small allowance covers float error in the added
    // steps.
    EXPECT_GE(SecondAt - FirstAt, 0.6f - 1e-3f);
    EXPECT_EQ(L->CatchCount, 2);
    EXPECT_TRUE(TakeLines().Contains("Foe was frozen by the leopard."));
}

TEST_F(Leopard, IgnoresAStarredNeighbourAndHuntsTheOthers) {
    SetTime(10.f);
    AJIPenguin* Starred = Player("Starred", EJITeam::Blue, At(5, 2));
    Starred->StarUntil = 100.f;
    AJIPenguin* Far = Player("Far", EJITeam::Red, At(1, 4));
    RunTo(14.f);
    EXPECT_FALSE(Starred->bFrozen);
    EXPECT_TRUE(Far->bFrozen);
}

TEST_F(Leopard, HuntsOneColumnOutsideItsBandFromTheEdgeButNeverLeavesIt) {
    SetTime(10.f);
    // The leopard can reach column 9 from column 8, the last of its band, without stepping out of
    // it.
    AJIPenguin* Edge = Player("Edge", EJITeam::Blue, At(9, 1));  // HuntMaxX + 1
    RunTo(16.f);
    EXPECT_TRUE(Edge->bFrozen);

    // Two columns out: not hunted.
    AJIPenguin* Out = Player("Out", EJITeam::Red, At(10, 3));
    // From column 8 a penguin in column 10 is two tiles away, and RunTo again checks that the
    // leopard does not step out to get it.
    RunTo(22.f);
    EXPECT_FALSE(Out->bFrozen);
}

TEST_F(Leopard, JumpsABombInItsWayButNeverAPenguin) {
    // A corridor on row 2: the only way east is over what lies on (5, 2).
    for (int32 X = 1; X <= 11; ++X)
        for (int32 Y : {1, 3, 4}) Arena->TileKinds.Add(At(X, Y), EJITileKind::Solid);
    SetTime(10.f);
    L->SetMove(At(3, 2), At(3, 2), EJIMoveKind::Teleport, EJIDir::Right, 0.f);
    AJIPenguin* Blocker = Player("Blocker", EJITeam::Red, At(5, 2));
    // Frozen, the blocker stays on (5, 2) and keeps the corridor shut.
    Blocker->bFrozen = true;
    Player("Prey", EJITeam::Blue, At(8, 2));
    int32 FarthestX = 0;
    for (float T = 10.f; T < 12.f; T += 0.02f) {
        Frame(T);
        FarthestX = std::max(FarthestX, L->Tile.X - O.X);
    }
    EXPECT_LE(FarthestX, 4);  // never over the blocker
    // Still zero, so the leopard has not jumped at all up to here.
    EXPECT_EQ(L->NextJumpAt, 0.f);

    Blocker->Teleport(At(11, 2), EJIDir::Down);
    ASSERT_TRUE(GM->PlaceBomb(At(5, 2), nullptr, 0));
    // The bomb must still lie there when the leopard reaches it, so its explosion is put off.
    GM->Bombs.Last().ExplodeAt = 1000.f;
    bool bJumped = false;
    for (float T = 12.f; T < 15.f && !bJumped; T += 0.02f) {
        Frame(T);
        // A jump from (4, 2) over the bomb on (5, 2) lands on (6, 2).
        bJumped = L->Tile == At(6, 2);
        if (bJumped) {
            EXPECT_EQ(L->Move.Kind, EJIMoveKind::Dash);
        }
    }
    EXPECT_TRUE(bJumped);
    EXPECT_GE(GM->TacticStats.FindRef(FName("leopard-jump")), 1);
}

TEST_F(Leopard, DropsABombOnlyWithAnEscapeAndDodgesItsOwnBlast) {
    GS->BombRange = 2;
    SetTime(10.f);
    // Lifts the hold from SetUp, so the frame at 10 may drop a bomb.
    L->NextBombAt = 10.f;
    AJIPenguin* Prey = Player("Prey", EJITeam::Blue, At(6, 2));  // two tiles off: in the blast
    Prey->StarUntil = 0.f;
    Frame(10.f);
    ASSERT_EQ(GM->Bombs.Num(), 1);
    EXPECT_EQ(GM->Bombs[0].Source, 1);
    EXPECT_EQ(GM->Bombs[0].Tile, At(4, 2));
    // The next bomb is at least nine seconds away.
    EXPECT_GE(L->NextBombAt, 19.f);
    EXPECT_TRUE(GM->LeopardDangerCells(L).Contains(At(4, 2)));  // its own bomb is always seen

    RunTo(11.5f);
    const TArray<FIntPoint> Blast = GM->BlastTiles(At(4, 2), 2);
    // A second and a half after the drop the leopard has left the tiles its own bomb will hit.
    EXPECT_FALSE(Blast.Contains(L->Tile));
    Frame(12.1f);
    EXPECT_FALSE(L->bDead);
}

TEST_F(Leopard, OverlooksAboutAThirdOfOtherBombsButNeverItsOwn) {
    SetTime(10.f);
    int32 Noticed = 0;
    const int32 Count = 400;
    for (int32 I = 0; I < Count; ++I) {
        FJIBombRecord B;
        B.Id = 10000 + I;
        B.Tile = At(1 + I % 3, 1);
        B.ExplodeAt = 11.f;
        // Bombs alternate between the leopard's own (1) and others (0), 200 of each. They share
        // three tiles, so noticing is checked by id.
        B.Source = I % 2 == 0 ? 1 : 0;
        GM->Bombs.Add(B);
    }
    GM->LeopardDangerCells(L);
    for (const FJIBombRecord& B : GM->Bombs) {
        if (B.Source == 1) {
            EXPECT_TRUE(L->NoticedBombIds.Contains(B.Id));
        }
        if (B.Source == 0 && L->NoticedBombIds.Contains(B.Id)) ++Noticed;
    }
    // Of the 200 other bombs, more than 110 and fewer than 150 must be noticed, a range around two
    // thirds.
    EXPECT_GT(Noticed, Count / 2 * 55 / 100);
    EXPECT_LT(Noticed, Count / 2 * 75 / 100);
    // The choice lasts for the bomb's life.
    const TSet<int32> Before = L->NoticedBombIds;
    GM->LeopardDangerCells(L);
    // A second draw for the overlooked bombs would let the set grow, so an unchanged size shows
    // that they stay overlooked.
    EXPECT_EQ(L->NoticedBombIds.Num(), Before.Num());
}

TEST_F(Leopard, TwoHitsOrOneBlastBeatItAndItComesBackFiveSecondsLater) {
    AJIPenguin* Pat = Player("Pat", EJITeam::Red, At(5, 2), EJIDir::Left);
    SetTime(10.f);
    L->StarUntil = 100.f;  // a star does not help against hits
    GM->HitLeopard(L, Pat);
    EXPECT_FALSE(L->bDead);
    EXPECT_EQ(L->HP, 1);
    // A hit that does not beat it stops it from thinking for 0.55 s.
    EXPECT_FLOAT_EQ(L->NextThinkAt, 10.55f);
    TakeLines();
    GM->HitLeopard(L, Pat);
    EXPECT_TRUE(L->bDead);
    EXPECT_EQ(L->StarUntil, 0.f);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Pat beat the leopard! It is back in 5 s."}));
    EXPECT_EQ(GM->GetLiveLeopard(), nullptr);

    Frame(14.9f);
    EXPECT_TRUE(L->bDead);
    Frame(15.f);
    EXPECT_FALSE(L->bDead);
    EXPECT_EQ(L->HP, 2);
    EXPECT_NE(L->Tile, Pat->Tile);
    EXPECT_TRUE(TakeLines().Contains("The leopard is back!"));

    // One blast is enough even at full HP, and the given text stands in the line where a hitter's
    // name would.
    GM->LeopardBlown(L, "a cannon bomb");
    EXPECT_TRUE(L->bDead);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"a cannon bomb beat the leopard! It is back in 5 s."}));
}

TEST_F(Leopard, ComesBackOnTheFreeCellNearestItsMark) {
    SetTime(10.f);
    Player("Sitter", EJITeam::Red, At(4, 2))->StarUntil = 100.f;  // on the mark
    GM->LeopardBlown(L, "a cannon bomb");
    Frame(15.f);
    EXPECT_FALSE(L->bDead);
    // The mark at (4, 2) is occupied, and rows grow downwards, so the tile below it is (4, 3).
    EXPECT_EQ(L->Tile, At(4, 3));  // the search looks Down first
}
