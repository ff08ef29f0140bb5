// Penguins between a host and two clients over loopback: what each machine receives of the move
// record and the swing count, and how the owner's requests and the server's corrections travel.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/PlayerController.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "tests/engine/net/NetTestBed.h"
#include "tests/game/characters/StubMoveRules.h"

namespace {

// Gives every player a penguin, as the game's own mode does, without its match rules.
class APenguinTestMode : public AGameModeBase {
    DECLARE_CLASS(APenguinTestMode, AGameModeBase)
public:
    // The fixture relies on both classes: it reads the tile map from the game state and looks for
    // each player's pawn as a penguin.
    APenguinTestMode() {
        GameStateClass = AJIGameState::StaticClass();
        DefaultPawnClass = AJIPenguin::StaticClass();
    }
};

// An empty corner of the tile map, laid as floor on the host.
constexpr FIntPoint O{-500, -500};
// Test cells are offsets from the corner, so At(2, 1) is tile (-498, -499).
FIntPoint At(int32 X, int32 Y) { return FIntPoint(O.X + X, O.Y + Y); }

// The penguin on the host is the authority, and each client holds its own copy of it. Bob owns it
// and predicts its moves, while Ann only watches. The tests change the host's penguin or press
// keys on Bob's copy, step the whole bed until the effect has crossed the network, and then
// compare the copies.
class PenguinNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        FNetTestBedOptions Options;
        Options.Project.GameModeClass = APenguinTestMode::StaticClass();
        Bed = std::make_unique<FNetTestBed>(Options);
        Bob = &Bed->AddClient("?Name=Bob");
        Ann = &Bed->AddClient("?Name=Ann");
        ASSERT_TRUE(Bed->StepUntilAllJoined());
        UWorld* HostWorld = Bed->Host().GetWorld();
        AJIGameState* GS = HostWorld->GetGameState<AJIGameState>();
        ASSERT_TRUE(GS && GS->World);
        Rules.Arena = GS->World;
        // Only the host's world gets the stub rules. A cell added to Rules.Occupied is therefore
        // taken for the server but looks free to Bob's prediction, which is what the correction
        // tests build on.
        JIMoveRules::SetOverride(HostWorld, &Rules);
        // Lay writes into Bob's tile map, so his game state must have arrived first.
        ASSERT_TRUE(Bed->StepUntil([&] { return Bob->GetWorld()->GetGameState<AJIGameState>() != nullptr; }));
        for (int32 Y = 0; Y < 6; ++Y)
            for (int32 X = 0; X < 6; ++X) Lay(At(X, Y), EJITileKind::Floor);

        // The host has a penguin for each player. Bob's is the one whose copy on his machine is
        // locally controlled. Waiting for Ann's copy as well lets the tests use OnAnn() from their
        // first line.
        ASSERT_TRUE(Bed->StepUntil([&] {
            for (AJIPenguin* P : Bed->Host().GetActors<AJIPenguin>()) {
                AJIPenguin* Copy = Bob->Find(P);
                if (Copy && Copy->IsLocallyControlled()) BobsOnHost = P;
            }
            return BobsOnHost && OnAnn();
        }));
    }
    void TearDown() override {
        // Rules is declared after Bed and so is destroyed before it. Without this call the host
        // world would keep a pointer to a dead object. Bed is tested because gtest runs TearDown
        // even after SetUp has failed.
        if (Bed) JIMoveRules::SetOverride(Bed->Host().GetWorld(), nullptr);
    }

    // The same tile on the host and on Bob's machine, which predicts with it.
    void Lay(FIntPoint Cell, EJITileKind Kind) {
        // The maps are written directly, with no wait for replication. Ann gets no tiles, since
        // she does not predict Bob's moves.
        for (FNetTestBed::FMachine* M : {&Bed->Host(), Bob})
            M->GetWorld()->GetGameState<AJIGameState>()->World->TileKinds.Add(Cell, Kind);
    }
    // Places Bob's penguin on both machines and lets the correction arrive.
    void PlaceBob(FIntPoint Cell, EJIDir Facing) {
        BobsOnHost->Teleport(Cell, Facing);
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(Bed->StepUntil([&] { return OnBob()->PredTile == Cell; }));
    }

    // The copy is looked up anew on each call instead of being cached.
    AJIPenguin* OnBob() const { return Bob->Find(BobsOnHost); }
    AJIPenguin* OnAnn() const { return Ann->Find(BobsOnHost); }

    std::unique_ptr<FNetTestBed> Bed;
    FNetTestBed::FMachine* Bob = nullptr;
    FNetTestBed::FMachine* Ann = nullptr;
    FStubMoveRules Rules;
    AJIPenguin* BobsOnHost = nullptr;
};

TEST_F(PenguinNetTest, OwnerNeverReceivesMoveOrSwingCount) {
    ASSERT_TRUE(OnBob()->IsLocallyControlled());
    ASSERT_TRUE(BobsOnHost->IsRemoteOnServer());
    // A move the owner predicted itself: the record changes but no correction is sent.
    BobsOnHost->SetMove(At(1, 1), At(2, 1), EJIMoveKind::Walk, EJIDir::Right, 0.3f, true);
    BobsOnHost->Swing();
    BobsOnHost->DisplayName = "Bob";
    // The owner is not meant to receive the move, so its absence alone proves nothing. The name
    // changed after the move and does reach Bob, which shows that later state has arrived and the
    // move was left out.
    ASSERT_TRUE(
        Bed->StepUntil([&] { return OnAnn()->Move.To == At(2, 1) && OnBob()->DisplayName == "Bob"; }));
    Bed->StepSeconds(0.2);

    EXPECT_EQ(OnAnn()->Move.Kind, EJIMoveKind::Walk);
    EXPECT_EQ(OnAnn()->Tile, At(2, 1)) << "other clients take the cell from the record";
    EXPECT_EQ(OnAnn()->SwingCount, 1);
    EXPECT_GT(OnAnn()->SwingStartedAt, 0.f);

    EXPECT_EQ(OnBob()->Move, FJIMoveState()) << "the owner keeps its own move record";
    EXPECT_EQ(OnBob()->SwingCount, 0);
    EXPECT_FLOAT_EQ(OnBob()->SwingStartedAt, -10.f);
}

TEST_F(PenguinNetTest, SwingCountWrapStillFiresTheHandler) {
    // The count has eight bits and goes from 255 to 0. The handler must react to a change, not to
    // a larger number. Waiting for 255 first keeps the two swings from arriving as one update.
    BobsOnHost->SwingCount = 254;
    BobsOnHost->Swing();
    ASSERT_TRUE(Bed->StepUntil([&] { return OnAnn()->SwingCount == 255; }));
    const float First = OnAnn()->SwingStartedAt;
    Bed->StepSeconds(0.1);
    BobsOnHost->Swing();
    ASSERT_TRUE(Bed->StepUntil([&] { return OnAnn()->SwingCount == 0; }));
    EXPECT_GT(OnAnn()->SwingStartedAt, First);
}

TEST_F(PenguinNetTest, RejectedRequestSnapsTheOwnerBackAndAcceptedOnesSendNothing) {
    BobsOnHost->Teleport(At(1, 1), EJIDir::Right);
    ASSERT_TRUE(Bed->StepUntil([&] { return OnBob()->PredTile == At(1, 1); }))
        << "a teleport always reaches the owner";
    EXPECT_EQ(OnBob()->Move.Kind, EJIMoveKind::Teleport);
    EXPECT_EQ(OnBob()->GetActorLocation(), FVector(At(1, 1).X * 100.0, At(1, 1).Y * 100.0, 0.0));

    // The owner's request travels to the server and is applied without a reply.
    OnBob()->Move.Seq = 777;
    OnBob()->ServerRequestMove(At(1, 1), At(2, 1), EJIMoveKind::Walk, EJIDir::Right);
    ASSERT_TRUE(Bed->StepUntil([&] { return BobsOnHost->Tile == At(2, 1); }));
    // Long enough for a reply to show up and for the walk to end on the server. Otherwise the next
    // request would wait in the queue instead of being judged at once.
    Bed->StepSeconds(0.4);
    EXPECT_EQ(OnBob()->Move.Seq, 777);

    // A walk into an occupied cell from the server's own cell is corrected at once.
    Rules.Occupied.Add(At(3, 1));
    OnBob()->ServerRequestMove(At(2, 1), At(3, 1), EJIMoveKind::Walk, EJIDir::Right);
    ASSERT_TRUE(Bed->StepUntil([&] { return OnBob()->Move.Seq != 777; }));
    EXPECT_EQ(OnBob()->Move.Kind, EJIMoveKind::Teleport);
    EXPECT_EQ(OnBob()->Move.To, At(2, 1));
    // The first request was sent by hand, so the prediction had not moved from (1, 1). The
    // correction is what brings it to the server's cell.
    EXPECT_EQ(OnBob()->PredTile, At(2, 1));
    EXPECT_EQ(OnBob()->Move.Seq, BobsOnHost->Move.Seq) << "the correction carries the server's sequence";
}

// --- The owner's prediction against the server ---

TEST_F(PenguinNetTest, KeyHeldIntoAWallTurnsOnceAndSendsNoWalk) {
    // Facing down makes the left key start with a turn. That turn is the one move the server
    // should see, even though the key stays down for a whole second.
    PlaceBob(At(1, 1), EJIDir::Down);
    Lay(At(0, 1), EJITileKind::Solid);
    const uint16 SeqBefore = BobsOnHost->Move.Seq;
    OnBob()->OnMoveKey(EJIDir::Left, true);
    Bed->StepSeconds(1.0);
    EXPECT_EQ(OnBob()->PredTile, At(1, 1));
    EXPECT_EQ(BobsOnHost->Tile, At(1, 1));
    EXPECT_EQ(BobsOnHost->Move.Facing, EJIDir::Left);
    EXPECT_EQ(BobsOnHost->Move.Seq, static_cast<uint16>(SeqBefore + 1)) << "one turn request, nothing more";
}

TEST_F(PenguinNetTest, OwnerAndServerSlideAlikeWithoutSlideRequests) {
    PlaceBob(At(0, 2), EJIDir::Right);
    for (int32 X = 1; X <= 4; ++X) Lay(At(X, 2), EJITileKind::Ice);
    Lay(At(5, 2), EJITileKind::Solid);
    OnBob()->OnMoveKey(EJIDir::Right, true);
    // One step with the key down is enough to start the walk. After the release both machines have
    // to slide on from (1, 2) to (4, 2) by their own reckoning.
    Bed->Step();
    OnBob()->OnMoveKey(EJIDir::Right, false);
    EXPECT_EQ(OnBob()->Move.Kind, EJIMoveKind::Walk);
    ASSERT_TRUE(
        Bed->StepUntil([&] { return OnBob()->PredTile == At(4, 2) && BobsOnHost->Tile == At(4, 2); }));
    Bed->StepSeconds(0.5);
    EXPECT_EQ(OnBob()->PredTile, At(4, 2));
    // -10 is the starting value, so no correction was sent at any time in this test, not even for
    // a moment during the slide.
    EXPECT_EQ(BobsOnHost->LastResyncAt, -10.f) << "the server agreed with every predicted move";
    EXPECT_EQ(BobsOnHost->Move.Kind, EJIMoveKind::Slide);
}

TEST_F(PenguinNetTest, StepIntoACellOnlyTheServerSeesTakenSnapsBack) {
    PlaceBob(At(1, 1), EJIDir::Right);
    Rules.Occupied.Add(At(2, 1));
    OnBob()->OnMoveKey(EJIDir::Right, true);
    Bed->Step();
    OnBob()->OnMoveKey(EJIDir::Right, false);
    // Checked after a single step, before the server's correction has come back.
    EXPECT_EQ(OnBob()->PredTile, At(2, 1)) << "the owner moves at once";
    ASSERT_TRUE(Bed->StepUntil([&] { return OnBob()->PredTile == At(1, 1); }));
    EXPECT_EQ(OnBob()->Move.Kind, EJIMoveKind::Teleport);
    EXPECT_EQ(BobsOnHost->Tile, At(1, 1));
}

TEST_F(PenguinNetTest, EveryMachineReportsTheSameTilesAtRestAndTheOwnerItsCorrections) {
    TArray<FString> Lines;
    // Host and clients run in one process, so a single sink collects the reports of all three.
    const uint64 Sink = FLog::AddSink([&](const char*, ELogVerbosity, const FString& Text) {
        if (Text.StartsWith("Penguins at rest:") || Text.StartsWith("Prediction of")) Lines.Add(Text);
    });
    PlaceBob(At(1, 1), EJIDir::Right);
    Rules.Occupied.Add(At(2, 1));
    OnBob()->OnMoveKey(EJIDir::Right, true);
    Bed->Step();
    OnBob()->OnMoveKey(EJIDir::Right, false);
    ASSERT_TRUE(Bed->StepUntil([&] { return OnBob()->PredTile == At(1, 1); }));
    // Nothing moves any more: the host and both clients each report once.
    Lines.Empty();
    Bed->StepSeconds(3.0);
    // The six seconds in total also catch a machine that would repeat its report while nothing
    // moves, as the count below must stay at three.
    Bed->StepSeconds(3.0);
    FLog::RemoveSink(Sink);
    TArray<FString> Rest, Prediction;
    for (const FString& L : Lines) (L.StartsWith("Penguins") ? Rest : Prediction).Add(L);
    ASSERT_EQ(Rest.Num(), 3);
    EXPECT_EQ(Rest[0], Rest[1]);
    EXPECT_EQ(Rest[0], Rest[2]);
    // The leading space and the closing semicolon make the match exact: " -499,-499;" cannot be
    // found inside a longer number.
    EXPECT_TRUE(Rest[0].Contains(FString::Printf(" %d,%d;", At(1, 1).X, At(1, 1).Y))) << *Rest[0];
    // Each client owns one penguin; Bob's was snapped back once, by up to one cell.
    ASSERT_EQ(Prediction.Num(), 2);
    int32 Corrected = 0;
    for (const FString& L : Prediction) {
        if (!L.Contains(": 1 corrections")) continue;
        ++Corrected;
        const size_t Band = L.find("worst rubber band ");
        ASSERT_NE(Band, std::string::npos);
        // 18 is the length of the phrase searched for above, so the text starts at the number, and
        // stof stops at the first character that is not part of it.
        const float Units = std::stof(std::string(L.substr(Band + 18)));
        EXPECT_GT(Units, 0.f);
        // One cell measures 100 units, and Bob was at most one cell ahead of the server.
        EXPECT_LE(Units, 100.f);
    }
    EXPECT_EQ(Corrected, 1);
}

}  // namespace
