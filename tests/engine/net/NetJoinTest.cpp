/*
 * Plays joins end to end on a test bed that holds a host and its clients in one process, from
 * login through leaving, refusal, server loss and cancelling to a peer that never says hello.
 * Nothing moves between the machines until the bed is stepped, so each test adds clients, steps
 * until a condition holds and then inspects both sides. The host's view is read from its game mode
 * and connection list, a client's from its world and the failures it recorded.
 */
#include <gtest/gtest.h>

#include "engine/core/PlatformTime.h"
#include "engine/net/NetTransport.h"
#include "engine/net/NetworkVersion.h"
#include "tests/engine/net/NetTestActors.h"
#include "tests/engine/net/NetTestBed.h"

namespace {
// The tests cast the host's game mode to ATestGameMode to read its counters and set its refusal,
// so every bed here needs this class.
FNetTestBedOptions TestOptions() {
    FNetTestBedOptions O;
    O.Project.GameModeClass = ATestGameMode::StaticClass();
    return O;
}
}  // namespace

TEST(NetJoin, ClientJoinsLogsInWithItsOptionsAndPossessesItsPawn) {
    FNetTestBed Bed(TestOptions());
    // Bob is still used after Ann is added, so AddClient has to leave earlier machines where they
    // are.
    FNetTestBed::FMachine& Bob = Bed.AddClient("?Name=Bob?Seat");
    FNetTestBed::FMachine& Ann = Bed.AddClient("?Name=Ann");
    ASSERT_TRUE(Bed.StepUntilAllJoined());

    auto* Mode = Cast<ATestGameMode>(Bed.Host().GetWorld()->GetAuthGameMode());
    ASSERT_TRUE(Mode);
    EXPECT_EQ(Mode->PostLogins, 2);
    // Fatal, because the next lines index both entries. They also rely on login order: Bob, added
    // first, is entry 0.
    ASSERT_EQ(Mode->SeenOptions.Num(), 2);
    EXPECT_TRUE(FURLOptions::Has(Mode->SeenOptions[0], "Seat"));
    EXPECT_EQ(FURLOptions::Parse(Mode->SeenOptions[0], "Name"), "Bob");
    EXPECT_EQ(FURLOptions::Parse(Mode->SeenOptions[1], "Name"), "Ann");

    EXPECT_EQ(Bob.GetWorld()->GetMapName(), "TestMap");
    EXPECT_EQ(Bob.GetWorld()->GetNetMode(), NM_Client);
    // Joining does not promise that both pawns have arrived yet, so wait for two in each client's
    // world before checking roles.
    ASSERT_TRUE(Bed.StepUntil(
        [&] { return Bob.GetActors<ATestPawn>().Num() == 2 && Ann.GetActors<ATestPawn>().Num() == 2; }));
    // Each client has exactly its own controller, and only its own pawn is locally controlled there.
    EXPECT_EQ(Bob.GetWorld()->GetPlayerControllers().Num(), 1);
    APlayerController* BobPC = Bob.GetPlayerController();
    ASSERT_TRUE(BobPC);
    // Counted so that the loop cannot pass with no controlled pawn: of the two pawns, one must
    // take the first branch and one the second.
    int32 Local = 0;
    for (ATestPawn* P : Bob.GetActors<ATestPawn>()) {
        if (P->IsLocallyControlled()) {
            ++Local;
            EXPECT_EQ(P->GetLocalRole(), ROLE_AutonomousProxy);
            EXPECT_EQ(BobPC->GetPawn(), P);
        } else {
            EXPECT_EQ(P->GetLocalRole(), ROLE_SimulatedProxy);
        }
    }
    EXPECT_EQ(Local, 1);
    // The game state arrived and is the client world's game state; the host's pawns stay authority.
    ASSERT_TRUE(Bob.GetWorld()->GetGameState());
    for (ATestPawn* P : Bed.Host().GetActors<ATestPawn>()) EXPECT_TRUE(P->HasAuthority());

    // Leaving logs the player out and its pawn disappears everywhere.
    Bed.ShutdownMachine(Bob);
    ASSERT_TRUE(Bed.StepUntil([&] { return Mode->Logouts == 1 && Ann.GetActors<ATestPawn>().Num() == 1; }));
    EXPECT_EQ(Bed.Host().GetDriver()->GetClientConnections().Num(), 1);
}

TEST(NetJoin, VersionMismatchAndRefusalAreReportedWithTheirFailureKind) {
    const uint32 Ours = FNetworkVersion::GetLocalNetworkVersion();
    struct FCase {
        uint32 ClientVersion;
        FString Refusal;
        ENetworkFailure::Type Expected;
    };
    // If Ours were 100, a client at 99 would be told it is outdated and one at 101 that the server
    // is. Equal versions get as far as the game mode's refusal.
    const FCase Cases[] = {
        {Ours - 1, "", ENetworkFailure::OutdatedClient},
        {Ours + 1, "", ENetworkFailure::OutdatedServer},
        {Ours, "Server full", ENetworkFailure::FailureReceived},
    };
    for (const FCase& C : Cases) {
        // A fresh bed for each case keeps the first failure and the zero connection count from
        // depending on the case before.
        FNetTestBed Bed(TestOptions());
        Cast<ATestGameMode>(Bed.Host().GetWorld()->GetAuthGameMode())->RefuseWith = C.Refusal;
        FNetTestBed::FMachine& Old = Bed.AddClient("?Name=Old", C.ClientVersion);
        ASSERT_TRUE(Bed.StepUntil([&] { return !Old.NetworkFailures.IsEmpty(); })) << C.ClientVersion;
        EXPECT_EQ(Old.NetworkFailures[0], C.Expected);
        if (!C.Refusal.IsEmpty()) {
            EXPECT_EQ(Old.FailureTexts[0], C.Refusal);
        }
        // The refused client stays in its own world, and the host allocated nothing for it.
        EXPECT_FALSE(Old.IsInGame());
        EXPECT_EQ(Old.GetWorld()->GetMapName(), "Entry");
        EXPECT_FALSE(Old.IsJoining());
        EXPECT_FALSE(Old.GetEngine()->GetWorldContext().bPendingNetGame);
        EXPECT_EQ(Bed.Host().GetDriver()->GetClientConnections().Num(), 0);
    }
}

TEST(NetJoin, LostServerRaisesConnectionLostThenReturnsToTheDefaultMap) {
    FNetTestBed Bed(TestOptions());
    FNetTestBed::FMachine& Bob = Bed.AddClient("?Name=Bob");
    ASSERT_TRUE(Bed.StepUntilAllJoined());
    Bed.ShutdownMachine(Bed.Host());
    ASSERT_TRUE(Bed.StepUntil([&] { return !Bob.NetworkFailures.IsEmpty(); }));
    EXPECT_EQ(Bob.NetworkFailures[0], ENetworkFailure::ConnectionLost);
    // The engine's own handling: a later frame opens the default map standalone.
    ASSERT_TRUE(Bed.StepUntil([&] { return Bob.GetWorld()->GetMapName() == "Entry"; }, 1.0));
    EXPECT_EQ(Bob.GetWorld()->GetNetMode(), NM_Standalone);
    EXPECT_EQ(Bob.GetDriver(), nullptr);
    // Still one: going back to the default map must not report the loss again.
    EXPECT_EQ(Bob.NetworkFailures.Num(), 1);
}

TEST(NetJoin, JoinToANonexistentServerFailsAndCanBeCancelled) {
    FNetTestBed Bed(TestOptions());
    // A bad address is a travel failure at once.
    FNetTestBed::FMachine& Bad = Bed.AddClientTo("999.1.1.1:7");
    Bed.Step(2);
    // Exactly one after two steps, so the bad address is not reported again on the second.
    ASSERT_EQ(Bad.TravelFailures.Num(), 1);
    EXPECT_FALSE(Bad.IsJoining());

    // A join in progress can be cancelled through the engine; nothing is reported afterwards.
    FNetTestBed::FMachine& Bob = Bed.AddClient("?Name=Bob");
    // A single step, so the join has begun but is not finished; otherwise there would be nothing
    // left to cancel.
    Bed.Step();
    ASSERT_TRUE(Bob.IsJoining());
    EXPECT_TRUE(Bob.GetEngine()->GetWorldContext().bPendingNetGame);
    Bob.GetEngine()->CancelPending(Bob.GetWorld());
    EXPECT_FALSE(Bob.IsJoining());
    // Keep running for a while, so that a late answer to the cancelled join would show up below.
    Bed.StepSeconds(0.5);
    EXPECT_FALSE(Bob.IsInGame());
    EXPECT_TRUE(Bob.NetworkFailures.IsEmpty());
}

TEST(NetJoin, PeerThatNeverSaysHelloIsDropped) {
    FNetTestBed Bed(TestOptions());
    FPlatformTime::SetManualSeconds(1000.0);
    // A bare transport connects but sends no hello by itself, as the test needs.
    FNetTransport Raw;
    FString Error;
    ASSERT_TRUE(Raw.Connect("127.0.0.1", Bed.GetPort(), 1 << 16, Error));
    FNetTransportEvent E;
    bool bConnected = false, bDropped = false;
    // Host and peer share this thread, so stepping one and polling the other must alternate. The
    // limit of 100 rounds turns a lost connect into a failure instead of a hang.
    for (int32 I = 0; I < 100 && !bConnected; ++I) {
        Bed.Step();
        while (Raw.Poll(E)) bConnected |= E.Type == FNetTransportEvent::Connect;
    }
    ASSERT_TRUE(bConnected);
    Bed.StepSeconds(0.5);
    // Jumps the clock instead of waiting. It comes after the connect, so all 11 seconds count
    // towards the peer's silence.
    FPlatformTime::AdvanceManualSeconds(11.0);
    for (int32 I = 0; I < 100 && !bDropped; ++I) {
        Bed.Step();
        // The close code is checked too, so a disconnect for another reason does not pass.
        while (Raw.Poll(E))
            bDropped |= E.Type == FNetTransportEvent::Disconnect &&
                        E.DisconnectCode == uint32(ENetCloseCode::HelloTimeout);
    }
    FPlatformTime::ClearManualSeconds();
    EXPECT_TRUE(bDropped);
    EXPECT_EQ(Bed.Host().GetDriver()->GetClientConnections().Num(), 0);
}
