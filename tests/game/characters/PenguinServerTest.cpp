// Server moves of the penguin on a standalone world: requests, corrections, dashes, held keys and
// ice slides. The arena rules come from a small stand-in that reads the arena's tile kinds, so each
// test lays out the few tiles it needs in an empty corner of the tile map.
#include <gtest/gtest.h>

#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIMoveRules.h"
#include "game/characters/JIPenguin.h"
#include "tests/game/characters/StubMoveRules.h"

namespace {

// An empty corner far from every grid.
constexpr FIntPoint O{-500, -500};
FIntPoint At(int32 X, int32 Y) { return FIntPoint(O.X + X, O.Y + Y); }

// The tests call the server side of the penguin directly, with no network in between, and watch
// three things: the move record, the request queue and LastResyncAt, which tells whether a
// correction was issued. The stub rules count arrivals, hits and tackles. Time passes only through
// Advance or by writing the world clock, so each result can be tied to an exact moment.
class PenguinServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GS = World.SpawnActor<AJIGameState>(FTransform());
        World.SetGameState(GS);
        Rules.Arena = GS->World;
        JIMoveRules::SetOverride(&World, &Rules);
        // A 10 x 10 field of floor.
        for (int32 Y = 0; Y < 10; ++Y)
            for (int32 X = 0; X < 10; ++X) Lay(At(X, Y), EJITileKind::Floor);
        World.BeginPlay();
        // The clock starts well above zero, so tests can write DashReadyAt = 0 to mean that the
        // dash is ready.
        World.TimeSeconds = 10.0;
        P = World.SpawnActor<AJIPenguin>(FTransform());
        P->Teleport(At(2, 2), EJIDir::Down);
        // The teleport above counts as an arrival with the rules, so the counter is cleared for
        // the tests that count from zero.
        Rules.Entered = 0;
    }
    // Rules is destroyed before World, being declared after it, so the world must let go of the
    // pointer first.
    void TearDown() override { JIMoveRules::SetOverride(&World, nullptr); }

    void Lay(FIntPoint Cell, EJITileKind Kind) {
        GS->World->TileKinds.Add(Cell, Kind);
        GS->World->PristineKinds.Add(Cell, Kind);
    }
    float Now() const { return static_cast<float>(World.GetTimeSeconds()); }
    // Moves the clock in small frames so that the penguin's server tick runs as in play.
    void Advance(float Seconds) {
        // Adding one half rounds to the nearest frame: 0.075 s gives 15 frames of 5 ms. Plain
        // truncation could lose a frame when the float product falls just short of 15.
        const int32 Frames = static_cast<int32>(Seconds * 200.f + 0.5f);
        for (int32 I = 0; I < Frames; ++I) World.Tick(0.005f);
    }

    UWorld World;
    FStubMoveRules Rules;
    AJIGameState* GS = nullptr;
    AJIPenguin* P = nullptr;
};

TEST_F(PenguinServerTest, FreshPenguinDefaults) {
    // A second penguin is needed because the fixture has already teleported P and changed its
    // record.
    AJIPenguin* Fresh = World.SpawnActor<AJIPenguin>(FTransform());
    EXPECT_EQ(Fresh->Move.Kind, EJIMoveKind::Teleport);
    EXPECT_EQ(Fresh->Move.Facing, EJIDir::Down);
    EXPECT_EQ(Fresh->Tile, FIntPoint(0, 0));
    EXPECT_EQ(Fresh->WeaponIndex, 1);
    EXPECT_EQ(Fresh->GlowIndex, 0);
    EXPECT_EQ(Fresh->HatIndex, -1);
    EXPECT_EQ(Fresh->BombMax, 1);
    EXPECT_TRUE(Fresh->bCanMove);
}

// Applied means the move was taken. Resynced means it was refused and a correction was issued,
// which stamps LastResyncAt. Dropped means it was refused in silence, because a correction went
// out too recently.
enum class EOutcome { Applied, Resynced, Dropped };

// Times are offsets from the present because each case runs ten seconds later than the one before
// it.
struct FRequestCase {
    const char* Name;
    FIntPoint From, To;
    EJIMoveKind Kind;
    EJIDir Facing;
    float DashReadyIn = -5.f;     // DashReadyAt relative to now
    float LastResyncAgo = 100.f;  // LastResyncAt relative to now, in the past
    bool bFrozen = false;
    EOutcome Expected;
};

TEST_F(PenguinServerTest, RequestValidation) {
    Lay(At(2, 3), EJITileKind::LowPropA);  // below the penguin: blocks a walk, a dash passes
    Lay(At(1, 2), EJITileKind::Solid);     // left of it
    // A bad move from the server's own cell is corrected at once, even 0.2 s after the last
    // correction. A request from another cell may just be lagging behind a correction already on
    // its way, so it gets a new one only after some time: 0.5 s is too soon, 1 s is enough. A
    // requested dash may come slightly early, 0.15 s but not 0.25 s. Teleports and slides are
    // refused as requests, since only the server starts them.
    const FRequestCase Cases[] = {
        {"valid walk", At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right, -5.f, 100.f, false,
         EOutcome::Applied},
        {"blocked walk corrects at once", At(2, 2), At(2, 3), EJIMoveKind::Walk, EJIDir::Down, -5.f, 0.2f,
         false, EOutcome::Resynced},
        {"lagging request within spacing", At(3, 2), At(4, 2), EJIMoveKind::Walk, EJIDir::Right, -5.f, 0.5f,
         false, EOutcome::Dropped},
        {"lagging request after spacing", At(3, 2), At(4, 2), EJIMoveKind::Walk, EJIDir::Right, -5.f, 1.f,
         false, EOutcome::Resynced},
        {"dash 0.15 s early", At(2, 2), At(2, 4), EJIMoveKind::Dash, EJIDir::Down, 0.15f, 100.f, false,
         EOutcome::Applied},
        {"dash 0.25 s early", At(2, 2), At(2, 4), EJIMoveKind::Dash, EJIDir::Down, 0.25f, 100.f, false,
         EOutcome::Resynced},
        {"dash over a wall", At(2, 2), At(0, 2), EJIMoveKind::Dash, EJIDir::Left, -5.f, 100.f, false,
         EOutcome::Resynced},
        {"walk two cells", At(2, 2), At(4, 2), EJIMoveKind::Walk, EJIDir::Right, -5.f, 100.f, false,
         EOutcome::Resynced},
        {"walk against its facing", At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Up, -5.f, 100.f, false,
         EOutcome::Resynced},
        {"teleport request", At(2, 2), At(8, 8), EJIMoveKind::Teleport, EJIDir::Down, -5.f, 100.f, false,
         EOutcome::Resynced},
        {"slide request", At(2, 2), At(3, 2), EJIMoveKind::Slide, EJIDir::Right, -5.f, 100.f, false,
         EOutcome::Resynced},
        {"frozen walk", At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right, -5.f, 100.f, true,
         EOutcome::Resynced},
    };
    for (const FRequestCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The jump leaves the moves and cooldowns of the previous case behind.
        World.TimeSeconds += 10.0;
        P->Teleport(At(2, 2), EJIDir::Down);
        P->RequestQueue.Empty();
        P->bFrozen = C.bFrozen;
        P->DashReadyAt = Now() + C.DashReadyIn;
        P->LastResyncAt = Now() - C.LastResyncAgo;
        // Both snapshots are taken after the setup, because the teleport itself advances the
        // sequence.
        const float ResyncBefore = P->LastResyncAt;
        const uint16 SeqBefore = P->Move.Seq;

        // Calling the _Implementation body runs the server's handling on the spot, without sending
        // anything.
        P->ServerRequestMove_Implementation(C.From, C.To, C.Kind, C.Facing);

        // No move is under way, so whatever the outcome, the request must be dealt with now and
        // not left waiting.
        EXPECT_TRUE(P->RequestQueue.IsEmpty());
        switch (C.Expected) {
            case EOutcome::Applied:
                EXPECT_EQ(P->Tile, C.To);
                EXPECT_EQ(P->Move.Kind, C.Kind);
                EXPECT_EQ(P->Move.From, C.From);
                EXPECT_EQ(P->LastResyncAt, ResyncBefore);
                break;
            case EOutcome::Resynced:
                EXPECT_EQ(P->Tile, At(2, 2));
                EXPECT_EQ(P->Move.Seq, SeqBefore) << "a correction leaves the replicated move alone";
                EXPECT_EQ(P->LastResyncAt, Now());
                break;
            case EOutcome::Dropped:
                EXPECT_EQ(P->Tile, At(2, 2));
                EXPECT_EQ(P->Move.Seq, SeqBefore);
                EXPECT_EQ(P->LastResyncAt, ResyncBefore);
                break;
        }
    }
}

TEST_F(PenguinServerTest, AcceptedDashStartsTheCooldownAndTakesItsTime) {
    P->DashReadyAt = Now() + 0.15f;
    P->ServerRequestMove_Implementation(At(2, 2), At(2, 4), EJIMoveKind::Dash, EJIDir::Down);
    // The new cooldown counts from the moment the dash is accepted, not from when the old one
    // would have ended: 2.5 s from now, not 2.65 s.
    EXPECT_FLOAT_EQ(P->DashReadyAt, Now() + 2.5f);
    EXPECT_FLOAT_EQ(P->MoveEndAt, Now() + 0.26f);
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Dash);
}

TEST_F(PenguinServerTest, QueuedRequestsReplayWhenTheMoveEnds) {
    P->ServerRequestMove_Implementation(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right);
    P->ServerRequestMove_Implementation(At(3, 2), At(4, 2), EJIMoveKind::Walk, EJIDir::Right);
    // The cell changes when a walk starts, not when it ends. The second request can therefore name
    // (3, 2) as its origin while the penguin is still on its way there.
    EXPECT_EQ(P->Tile, At(3, 2));
    ASSERT_EQ(P->RequestQueue.Num(), 1) << "a request during a move waits";
    // 62 frames of 5 ms, just past the end of the 0.3 s walk.
    Advance(0.31f);
    EXPECT_EQ(P->Tile, At(4, 2));
    EXPECT_TRUE(P->RequestQueue.IsEmpty());
}

// Four requests fit in the queue during a move. A hit beyond that can be lost without harm to the
// position. A move cannot, since the owner would then stand in a cell the server never reached, so
// it empties the queue and triggers a correction.
TEST_F(PenguinServerTest, FifthMoveRequestCorrectsAndFifthHitIsDropped) {
    P->ServerRequestMove_Implementation(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right);
    for (int32 I = 0; I < 4; ++I) P->ServerRequestHit_Implementation(EJIDir::Right);
    ASSERT_EQ(P->RequestQueue.Num(), 4);

    const float ResyncBefore = P->LastResyncAt;
    P->ServerRequestHit_Implementation(EJIDir::Right);
    EXPECT_EQ(P->RequestQueue.Num(), 4);
    EXPECT_EQ(P->LastResyncAt, ResyncBefore);

    P->ServerRequestMove_Implementation(At(3, 2), At(4, 2), EJIMoveKind::Walk, EJIDir::Right);
    EXPECT_TRUE(P->RequestQueue.IsEmpty());
    EXPECT_EQ(P->LastResyncAt, Now());
    // The walk already under way is kept; only the waiting requests are thrown away.
    EXPECT_EQ(P->Tile, At(3, 2));
}

TEST_F(PenguinServerTest, HitRequestTurnsThenHits) {
    // The penguin starts out facing down, so the request has to turn it before the blow.
    P->ServerRequestHit_Implementation(EJIDir::Left);
    EXPECT_EQ(P->Move.Facing, EJIDir::Left);
    EXPECT_EQ(Rules.Hits, 1);
    P->bFrozen = true;
    P->ServerRequestHit_Implementation(EJIDir::Up);
    EXPECT_EQ(Rules.Hits, 1) << "a frozen penguin's hit is dropped";
    EXPECT_EQ(P->Move.Facing, EJIDir::Left);
}

TEST_F(PenguinServerTest, AwayOrKnockedRequestsAreIgnored) {
    P->bAway = true;
    P->ServerRequestMove_Implementation(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right);
    // Cleared again so that the knocked state is tested by itself. Requests in either state are
    // not queued, so nothing replays once the state ends.
    P->bAway = false;
    P->KnockedUntil = Now() + 1.f;
    P->ServerRequestMove_Implementation(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right);
    P->ServerRequestHit_Implementation(EJIDir::Right);
    EXPECT_EQ(P->Tile, At(2, 2));
    EXPECT_TRUE(P->RequestQueue.IsEmpty());
    EXPECT_EQ(Rules.Hits, 0);
}

TEST_F(PenguinServerTest, TurnKeepsCellAndTimeAndTellsNoRule) {
    P->SetMove(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right, 0.3f, false);
    EXPECT_EQ(Rules.Entered, 1);
    const float EndAt = P->MoveEndAt;
    const uint16 Seq = P->Move.Seq;
    // The cells and the 5 s are deliberately wrong. A turn must ignore them and leave the walk it
    // interrupts with its own target and end time. Only the facing, the kind and the sequence
    // change, and the rules hear of no arrival.
    P->SetMove(At(9, 9), At(9, 9), EJIMoveKind::Turn, EJIDir::Up, 5.f, false);
    EXPECT_EQ(P->Tile, At(3, 2));
    EXPECT_EQ(P->MoveEndAt, EndAt);
    EXPECT_EQ(P->Move.To, At(3, 2));
    EXPECT_EQ(P->Move.Facing, EJIDir::Up);
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Turn);
    EXPECT_EQ(P->Move.Seq, static_cast<uint16>(Seq + 1));
    EXPECT_EQ(Rules.Entered, 1);
    P->Teleport(At(5, 5), EJIDir::Down);
    EXPECT_EQ(Rules.Entered, 2) << "a teleport is an arrival too";
}

TEST_F(PenguinServerTest, SeqWrapsAtSixteenBits) {
    // The largest 16-bit value, so the next move gets number 0. Code that compares sequences must
    // not expect a newer move to have the larger number.
    P->Move.Seq = 65535;
    P->Teleport(At(2, 2), EJIDir::Down);
    EXPECT_EQ(P->Move.Seq, 0);
}

TEST_F(PenguinServerTest, OccupiesLeftCellOnlyInFirstHalfOfAWalk) {
    P->SetMove(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right, 0.3f, false);
    const float Start = Now();
    EXPECT_TRUE(P->OccupiesCell(At(3, 2), Start));
    // Half of the 0.3 s walk is 0.15 s: at 0.14 s the penguin still holds both cells, at 0.16 s
    // only the one it is entering.
    EXPECT_TRUE(P->OccupiesCell(At(2, 2), Start + 0.14f));
    EXPECT_FALSE(P->OccupiesCell(At(2, 2), Start + 0.16f));
    EXPECT_FALSE(P->OccupiesCell(At(2, 2), Start + 0.5f));
}

// A key that differs from the facing turns at once and walks only if it stays down, here between
// 0.08 and 0.1 s later. That leaves room for a short tap that just turns the penguin.
TEST_F(PenguinServerTest, HeldKeyTurnsFirstThenWalks) {
    P->HandleMoveInput(EJIDir::Right, true);
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Turn);
    EXPECT_EQ(P->Tile, At(2, 2));
    Advance(0.08f);
    EXPECT_EQ(P->Tile, At(2, 2));
    Advance(0.02f);
    EXPECT_EQ(P->Tile, At(3, 2));
    Advance(0.3f);
    EXPECT_EQ(P->Tile, At(4, 2)) << "a held key steps again when the move ends";
    P->HandleMoveInput(EJIDir::Right, false);
    // Time enough for two more walks, so a key that was still remembered as held would show up in
    // the cell.
    Advance(0.6f);
    EXPECT_EQ(P->Tile, At(4, 2));
}

TEST_F(PenguinServerTest, HeldKeyWithTheFacingStepsAtOnceAndThunderShortensTheStep) {
    P->SpeedLevel = 2;
    // The penguin already faces down, so there is no turn to wait for. At speed level 2 the step
    // takes 0.27 s instead of 0.3 s.
    P->HandleMoveInput(EJIDir::Down, true);
    EXPECT_EQ(P->Tile, At(2, 3));
    EXPECT_FLOAT_EQ(P->Move.Duration, 0.27f);
}

TEST_F(PenguinServerTest, TryDashNeedsTheCooldownAndAPassableMiddle) {
    // The same 0.1 s would be accepted from a client's request, which is allowed to be a little
    // early.
    P->DashReadyAt = Now() + 0.1f;
    EXPECT_FALSE(P->TryDash(Now())) << "no tolerance for the server's own dashes";
    P->DashReadyAt = 0.f;
    Lay(At(2, 3), EJITileKind::Snowman);
    EXPECT_TRUE(P->TryDash(Now()));
    EXPECT_EQ(P->Tile, At(2, 4));
    EXPECT_FLOAT_EQ(P->DashReadyAt, Now() + 2.5f);
    // Ends the dash and leaves a Teleport record behind. The last check then shows that the
    // refused dash wrote no move of its own.
    P->Teleport(At(2, 4), EJIDir::Down);
    P->DashReadyAt = 0.f;
    Lay(At(2, 5), EJITileKind::BreakableWall);
    EXPECT_FALSE(P->TryDash(Now()));
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Teleport);
}

TEST_F(PenguinServerTest, RequestedDashWaitsForTheMoveToEnd) {
    P->SetMove(At(2, 2), At(2, 3), EJIMoveKind::Walk, EJIDir::Down, 0.3f, false);
    P->bDashRequested = true;
    // A third of the way into the walk the request is still waiting and the cell is still the
    // walk's target.
    Advance(0.1f);
    EXPECT_EQ(P->Tile, At(2, 3));
    Advance(0.21f);
    EXPECT_EQ(P->Tile, At(2, 5));
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Dash);
    // The flag is used up by the dash, so one request cannot cause a second.
    EXPECT_FALSE(P->bDashRequested);
}

TEST_F(PenguinServerTest, PendingHitRunsOnceAtTheEndOfTheMove) {
    P->SetMove(At(2, 2), At(2, 3), EJIMoveKind::Walk, EJIDir::Down, 0.3f, false);
    // Set 0.1 s beyond the end of the move to tell the two times apart. The hit has to come with
    // the end of the move at 0.3 s: it is already counted at 0.35 s, before the 0.4 s written
    // here.
    P->PendingHitAt = P->MoveEndAt + 0.1f;
    Advance(0.2f);
    EXPECT_EQ(Rules.Hits, 0);
    Advance(0.15f);
    EXPECT_EQ(Rules.Hits, 1);
    // -1 stands for no hit pending, which keeps the next ticks from hitting again.
    EXPECT_EQ(P->PendingHitAt, -1.f);
    Advance(0.2f);
    EXPECT_EQ(Rules.Hits, 1);
}

// Ice row: floor at x 2, ice from x 3 to 6, a wall at x 7; the penguin walks right onto the ice.
class PenguinIceTest : public PenguinServerTest {
protected:
    void SetUp() override {
        // The base lays floor over the whole field, so it has to run before the ice and the wall
        // are put in.
        PenguinServerTest::SetUp();
        for (int32 X = 3; X <= 6; ++X) Lay(At(X, 2), EJITileKind::Ice);
        Lay(At(7, 2), EJITileKind::Solid);
        P->Teleport(At(2, 2), EJIDir::Right);
    }
};

TEST_F(PenguinIceTest, WalkOntoIceSlidesUntilBlocked) {
    P->ServerRequestMove_Implementation(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right);
    // One frame past the end of the walk, so the first slide step has just begun and the cell is
    // already its target.
    Advance(0.3f + 0.005f);
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Slide);
    EXPECT_EQ(P->Tile, At(4, 2));
    EXPECT_FLOAT_EQ(P->Move.Duration, 0.075f);
    // The steps start at 0.3, 0.375 and 0.45 s and enter x 4, 5 and 6, so at 0.455 s the last of
    // them has begun.
    Advance(0.075f * 2);
    EXPECT_EQ(P->Tile, At(6, 2));
    Advance(0.5f);
    EXPECT_EQ(P->Tile, At(6, 2));
    EXPECT_FALSE(P->bMoving);
    ASSERT_EQ(Rules.Tackles.Num(), 1) << "a slide stopped on ice may tackle whoever blocks it";
    // The tackle goes to the cell ahead, not to the cell the penguin stands in.
    EXPECT_EQ(Rules.Tackles[0], At(7, 2));
}

TEST_F(PenguinIceTest, SlideEndingOffTheIceTacklesNobody) {
    Lay(At(7, 2), EJITileKind::Floor);
    // A wall directly ahead gives a tackle something to aim at, so the empty list can only come
    // from having stopped on floor.
    Lay(At(8, 2), EJITileKind::Solid);
    P->ServerRequestMove_Implementation(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right);
    Advance(1.f);
    EXPECT_EQ(P->Tile, At(7, 2));
    EXPECT_TRUE(Rules.Tackles.IsEmpty());
}

TEST_F(PenguinIceTest, HeldKeyTowardFloorSteersOffFromTheIceCell) {
    Lay(At(4, 1), EJITileKind::Floor);
    P->HandleMoveInput(EJIDir::Right, true);  // already facing right: steps at once
    Advance(0.305f);
    ASSERT_EQ(P->Tile, At(4, 2));
    // Pressed in the middle of a slide step. The step is finished first, and the walk then leaves
    // from (4, 2).
    P->HandleMoveInput(EJIDir::Up, true);
    Advance(0.075f);
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Walk);
    EXPECT_EQ(P->Move.From, At(4, 2));
    EXPECT_EQ(P->Tile, At(4, 1));
    EXPECT_TRUE(Rules.Tackles.IsEmpty());
}

TEST_F(PenguinIceTest, QueuedWalkTowardFloorSteersOff) {
    Lay(At(4, 3), EJITileKind::Floor);
    P->ServerRequestMove_Implementation(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right);
    Advance(0.305f);
    ASSERT_EQ(P->Tile, At(4, 2));
    // The owner predicted the same slide and leaves it from the cell this step enters.
    P->ServerRequestMove_Implementation(At(4, 2), At(4, 3), EJIMoveKind::Walk, EJIDir::Down);
    // The request starts from the cell the slide is entering, so it is early rather than wrong and
    // waits for the step to end.
    EXPECT_EQ(P->RequestQueue.Num(), 1);
    Advance(0.075f);
    EXPECT_EQ(P->Move.From, At(4, 2));
    EXPECT_EQ(P->Tile, At(4, 3));
    EXPECT_EQ(P->LastResyncAt, -10.f);
}

// Here the owner turned off just as the server had begun the next slide step. The request names
// the cell that step left, so the server takes back the step and walks from there: the cell goes
// from (4, 2) to (3, 1) at once, without queue or correction.
TEST_F(PenguinIceTest, WalkFromTheCellASlideStepLeftReplacesTheStep) {
    Lay(At(3, 1), EJITileKind::Floor);
    P->ServerRequestMove_Implementation(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right);
    Advance(0.305f);
    ASSERT_EQ(P->Move.Kind, EJIMoveKind::Slide);
    ASSERT_EQ(P->Move.From, At(3, 2));
    P->ServerRequestMove_Implementation(At(3, 2), At(3, 1), EJIMoveKind::Walk, EJIDir::Up);
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Walk);
    EXPECT_EQ(P->Tile, At(3, 1));
    EXPECT_TRUE(P->RequestQueue.IsEmpty());
}

TEST_F(PenguinIceTest, SteeringOntoIceDoesNotLeaveTheSlide) {
    // The neighbour is ice, not floor, so the held key gives no footing to leave by and the slide
    // keeps its direction to (5, 2).
    Lay(At(4, 1), EJITileKind::Ice);
    P->HandleMoveInput(EJIDir::Right, true);
    Advance(0.305f);
    P->HandleMoveInput(EJIDir::Up, true);
    Advance(0.075f);
    EXPECT_EQ(P->Move.Kind, EJIMoveKind::Slide);
    EXPECT_EQ(P->Tile, At(5, 2));
}

TEST_F(PenguinIceTest, KnockedDownPenguinSlidesWithItsFacing) {
    P->Teleport(At(3, 2), EJIDir::Up);
    P->SetMove(At(3, 2), At(4, 2), EJIMoveKind::Slide, EJIDir::Right, 0.14f, false);
    // Written after SetMove so that facing and direction of travel differ. The next step has to
    // follow MoveDir; if it used the facing, the penguin would slide back to the left.
    P->Move.Facing = EJIDir::Left;  // knocked from the right: it faces where the blow came from
    P->KnockedUntil = Now() + 1.f;
    Advance(0.145f);
    EXPECT_EQ(P->Tile, At(5, 2));
    EXPECT_EQ(P->Move.Facing, EJIDir::Left);
    EXPECT_EQ(P->MoveDir, EJIDir::Right);
    Advance(0.3f);
    EXPECT_EQ(P->Tile, At(6, 2));
}

// A slide step normally starts when the previous move was due to end, which keeps the pace steady
// however the ticks fall. After a long gap the start is put at most 0.05 s before the present, so
// the step is not already over when it begins.
TEST_F(PenguinIceTest, LateTickShiftsTheSlideByAtMostFiftyMilliseconds) {
    P->SetMove(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right, 0.3f, false);
    const float WalkEnd = P->MoveEndAt;
    World.TimeSeconds = WalkEnd + 0.2f;  // one very late tick
    P->ServerTickMovement(Now());
    // The tick is 0.2 s late, so the step counts from 0.15 s after the walk's end and finishes at
    // 0.225 s after it.
    EXPECT_NEAR(P->MoveEndAt, Now() - 0.05f + 0.075f, 1e-4);
    World.TimeSeconds = P->MoveEndAt + 0.01f;
    P->ServerTickMovement(Now());
    // This tick is only 0.01 s late, so the second step counts from the planned end: 0.225 + 0.075
    // gives 0.3 s after the walk.
    EXPECT_NEAR(P->MoveEndAt, WalkEnd + 0.2f - 0.05f + 0.15f, 1e-4)
        << "an early-enough tick keeps the cadence";
}

TEST_F(PenguinServerTest, WithoutRulesTheQueueWaitsAndStepsOnlyTurn) {
    JIMoveRules::SetOverride(&World, nullptr);
    // A valid walk, but with no rules to judge it by, it is neither applied nor refused.
    P->ServerRequestMove_Implementation(At(2, 2), At(2, 3), EJIMoveKind::Walk, EJIDir::Down);
    EXPECT_EQ(P->RequestQueue.Num(), 1);
    // A step reports failure as the penguin stays in its cell, yet it still turns toward the
    // direction asked for.
    EXPECT_FALSE(P->TryStep(EJIDir::Right));
    EXPECT_EQ(P->Move.Facing, EJIDir::Right);
    EXPECT_EQ(P->Tile, At(2, 2));
    EXPECT_FALSE(P->TryDash(Now()));
}

TEST_F(PenguinServerTest, SwingCountWraps) {
    // The largest value of the eight-bit count. The start time must be stamped on the wrap as on
    // any other swing.
    P->SwingCount = 255;
    P->Swing();
    EXPECT_EQ(P->SwingCount, 0);
    EXPECT_FLOAT_EQ(P->SwingStartedAt, Now());
}

// Where the penguin is drawn: dashes arc, walks hop, teleports and long corrections snap.
TEST_F(PenguinServerTest, VisualMoveArcsHopsAndSnaps) {
    struct FCase {
        const char* Name;
        FIntPoint To;
        EJIMoveKind Kind;
        float Duration;
        double MidHeight;  // above the floor halfway through; negative: placed at once
    };
    // Heights are in world units, 100 to a cell. A dash arcs higher over two cells than over one,
    // a slide stays on the floor, and a walk record spanning four cells is treated as a correction
    // and not animated.
    const FCase Cases[] = {
        {"dash of two cells", At(2, 4), EJIMoveKind::Dash, 0.26f, 80.0},
        {"dash of one cell", At(2, 3), EJIMoveKind::Dash, 0.26f, 70.0},
        {"walk", At(3, 2), EJIMoveKind::Walk, 0.3f, 6.0},
        {"slide", At(3, 2), EJIMoveKind::Slide, 0.3f, 0.0},
        {"walk over four cells", At(6, 2), EJIMoveKind::Walk, 0.3f, -1.0},
        {"teleport", At(3, 2), EJIMoveKind::Teleport, 0.3f, -1.0},
    };
    for (const FCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        P->Teleport(At(2, 2), EJIDir::Down);
        World.Tick(0.01f);
        P->SetMove(At(2, 2), C.To, C.Kind, EJIDir::Down, C.Duration, false);
        const FVector End(C.To.X * 100.0, C.To.Y * 100.0, 0.0);
        if (C.MidHeight < 0) {
            // Read straight after SetMove with no tick between, so the jump must happen in the
            // call itself.
            EXPECT_EQ(P->GetActorLocation(), End);
            continue;
        }
        // The clock is moved by hand and the tick gets a zero delta, so the drawn place has to
        // come from the world time. For a dash this looks at 0.13 s of 0.26 s, the top of the arc.
        World.TimeSeconds += C.Duration * 0.5f;
        P->Tick(0.f);
        EXPECT_NEAR(P->GetActorLocation().Z, C.MidHeight, 1e-2);
        // Now one and a half durations after the start, so the penguin must rest exactly on the
        // target and not overshoot it.
        World.TimeSeconds += C.Duration;
        P->Tick(0.f);
        EXPECT_LT((P->GetActorLocation() - End).Size(), 1e-3);
    }
}

}  // namespace
