/*
 * Plays out hits between penguins in a small sketched room and checks what HandleHit does to the
 * tile in front of the hitter: thaw, freeze, smash a snowman or kick a bomb. SetUp draws the room,
 * starts play and places one bystander per team. Tests set the clock with SetTime and call
 * HandleHit themselves, keeping successive hits far enough apart for the cooldown where both
 * should count.
 */
#include "tests/game/match/MatchFixture.h"

namespace {
const FIntPoint O{600, 600};
// Turns room coordinates into world tiles, column first: At(3, 2) is (603, 602), the snowman in
// the sketch.
FIntPoint At(int32 X, int32 Y) { return {O.X + X, O.Y + Y}; }

class Hits : public FMatchFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        Sketch(O, {
                      "#######",
                      "#.....#",
                      "#..s..#",
                      "#.....#",
                      "#######",
                  });
        StartPlay(0);
        // Far members keep both teams alive.
        Player("Rex", EJITeam::Red, At(5, 3));
        Player("Bea", EJITeam::Blue, At(4, 3));
        // Drops lines queued during setup, since the tests compare whole lists of lines.
        TakeLines();
    }
};
}  // namespace

TEST_F(Hits, ThawAMateAndFreezeAFoeThroughItsStar) {
    AJIPenguin* Hitter = Player("Rosa", EJITeam::Red, At(1, 1), EJIDir::Right);
    AJIPenguin* Mate = Player("Rita", EJITeam::Red, At(2, 1));

    SetTime(1.f);
    GM->HandleHit(Hitter);  // an unfrozen mate: nothing but the swing
    EXPECT_EQ(Hitter->SwingCount, 1);
    EXPECT_EQ(Hitter->Saves, 0);

    Mate->bFrozen = true;
    Mate->SnowHits = 2;
    SetTime(2.f);
    GM->HandleHit(Hitter);
    EXPECT_FALSE(Mate->bFrozen);
    EXPECT_EQ(Mate->SnowHits, 0);
    EXPECT_EQ(Hitter->Saves, 1);
    // A thaw stamps this time too, not only a freeze.
    EXPECT_FLOAT_EQ(GM->LastFreezeAt, 2.f);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Rita was unfrozen by Rosa."}));

    // Clears the tile in front of the hitter so that the foe can take it.
    Mate->Teleport(At(1, 3), EJIDir::Down);
    AJIPenguin* Foe = Player("Bert", EJITeam::Blue, At(2, 1));
    Foe->StarUntil = 100.f;  // stars stop blasts, not hits
    SetTime(3.f);
    GM->HandleHit(Hitter);
    EXPECT_TRUE(Foe->bFrozen);
    EXPECT_EQ(Hitter->Freezes, 1);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Bert was frozen by Rosa."}));
}

TEST_F(Hits, AFoeWalkingAwayIsPulledBack) {
    AJIPenguin* Hitter = Player("Rosa", EJITeam::Red, At(1, 1), EJIDir::Right);
    AJIPenguin* Foe = Player("Bert", EJITeam::Blue, At(2, 1));
    SetTime(1.f);
    Foe->SetMove(At(2, 1), At(3, 1), EJIMoveKind::Walk, EJIDir::Right, 0.3f, false);
    // A third of the way through the 0.3 s walk. The hit still finds the foe on the tile it is
    // leaving, and a slide brings it back there.
    SetTime(1.1f);
    GM->HandleHit(Hitter);
    EXPECT_TRUE(Foe->bFrozen);
    EXPECT_EQ(Foe->Tile, At(2, 1));
    EXPECT_EQ(Foe->Move.Kind, EJIMoveKind::Slide);
}

TEST_F(Hits, HitsOutsideMatchPlayOnlySwingOrSmashSnowmen) {
    // An onlooker smashes a snowman but never freezes.
    AJIPenguin* Onlooker = GM->SpawnPenguin("Olly", false);
    Onlooker->Teleport(At(3, 1), EJIDir::Down);
    SetTime(1.f);
    GM->HandleHit(Onlooker);
    EXPECT_TRUE(GS->DestroyedTiles.Contains(At(3, 2)));
    EXPECT_EQ(GM->TacticStats.FindRef(FName("snowman")), 1);

    // Now a foe stands right in front of the onlooker, and the hit must leave it unfrozen.
    Onlooker->Teleport(At(1, 2), EJIDir::Right);
    AJIPenguin* Foe = Player("Bert", EJITeam::Blue, At(2, 2));
    SetTime(2.f);
    GM->HandleHit(Onlooker);
    EXPECT_FALSE(Foe->bFrozen);

    // During the results a match penguin's hit only swings.
    AJIPenguin* Red = Player("Rosa", EJITeam::Red, At(1, 1), EJIDir::Right);
    Player("Bo", EJITeam::Blue, At(2, 1));
    // Bo stands on the tile Rosa faces, so only the phase keeps him from being frozen.
    GS->Phase = EJIPhase::Results;
    SetTime(3.f);
    GM->HandleHit(Red);
    EXPECT_EQ(Red->SwingCount, 1);
    EXPECT_TRUE(TakeLines().IsEmpty());
}

TEST_F(Hits, SnowFortSnowmenFillTheHandsAndThePondGivesTheGiantBall) {
    StartPlay(4);
    GS->ArenaIndex = 6;
    // Lays arena 6 over the sketched room. The centre is size halved and rounded down, 7 / 2 = 3
    // and 5 / 2 = 2, which puts it on the sketched snowman.
    Arena->Layouts[6].Origin = O;
    Arena->Layouts[6].Size = {7, 5};  // centre (3,2): the pond's snowman
    AJIPenguin* Hitter = Player("Rosa", EJITeam::Red, At(3, 1));
    Hitter->Snowballs = 1;
    SetTime(1.f);
    GM->HandleHit(Hitter);
    EXPECT_TRUE(Hitter->bGiantBall);
    // The giant ball leaves the ordinary snowball count untouched.
    EXPECT_EQ(Hitter->Snowballs, 1);
    // Smashed at 1 s and due back 30 s later.
    EXPECT_FLOAT_EQ(GM->SnowmanRespawns.FindRef(At(3, 2)), 31.f);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Rosa dug the GIANT SNOWBALL out of the pond's snowman!"}));

    // A second snowman away from the centre, to get the ordinary kind instead of the pond's.
    Arena->TileKinds.Add(At(1, 2), EJITileKind::Snowman);
    Hitter->Teleport(At(1, 1), EJIDir::Down);
    Hitter->Snowballs = 5;
    SetTime(2.f);
    GM->HandleHit(Hitter);
    EXPECT_EQ(Hitter->Snowballs, 3);
}

TEST_F(Hits, ABootKicksTheBombEvenUnderAPenguin) {
    StartPlay(3);
    AJIPenguin* Hitter = Player("Rosa", EJITeam::Red, At(1, 1), EJIDir::Right);
    AJIPenguin* Foe = Player("Bert", EJITeam::Blue, At(2, 1));
    SetTime(0.5f);
    // The bomb lies on the foe's own tile, so a single hit could reach either of them. With the
    // boot the bomb takes it and the foe is spared.
    ASSERT_TRUE(GM->PlaceBomb(At(2, 1), Foe, 0));
    Hitter->bBoot = true;
    GM->HandleHit(Hitter);
    EXPECT_TRUE(GM->Bombs[0].bSliding);
    EXPECT_EQ(GM->Bombs[0].SlideDir, EJIDir::Right);
    EXPECT_FALSE(Foe->bFrozen);

    // Without the boot the hit goes on to the penguin.
    Hitter->bBoot = false;
    // Puts the bomb back at rest, so both hits start from the same scene apart from the boot.
    GM->Bombs[0].bSliding = false;
    // 0.5 s after the kick, just past the 0.45 s cooldown.
    SetTime(1.f);
    GM->HandleHit(Hitter);
    EXPECT_TRUE(Foe->bFrozen);
}

TEST_F(Hits, AHitLateInAWalkWaitsForItsEnd) {
    AJIPenguin* Hitter = Player("Rosa", EJITeam::Red, At(1, 1), EJIDir::Right);
    AJIPenguin* Foe = Player("Bert", EJITeam::Blue, At(3, 1));
    SetTime(1.f);
    Hitter->SetMove(At(1, 1), At(2, 1), EJIMoveKind::Walk, EJIDir::Right, 0.3f, false);
    SetTime(1.05f);  // 0.25 s left: dropped
    GM->HandleHit(Hitter);
    EXPECT_EQ(Hitter->SwingCount, 0);
    // -1 means that no hit is waiting.
    EXPECT_FLOAT_EQ(Hitter->PendingHitAt, -1.f);
    SetTime(1.15f);  // 0.15 s left: carried out when the walk ends
    GM->HandleHit(Hitter);
    EXPECT_EQ(Hitter->SwingCount, 0);
    EXPECT_FALSE(Foe->bFrozen);
    // The walk ends at 1.3 and the waiting hit is due 0.1 s after that.
    EXPECT_FLOAT_EQ(Hitter->PendingHitAt, 1.4f);
    SetTime(1.3f);
    // A fresh hit at the very end of the walk counts at once, before the waiting one is due. The
    // two earlier calls never swung, so no cooldown holds it back, and the hitter now reaches (3,
    // 1) from (2, 1).
    GM->HandleHit(Hitter);
    EXPECT_TRUE(Foe->bFrozen);
}
