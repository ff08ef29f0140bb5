#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/net/NetTransport.h"
#include "tests/engine/net/NetTestActors.h"
#include "tests/engine/net/NetTestBed.h"

namespace {
FNetTestBedOptions TestOptions() {
    FNetTestBedOptions O;
    O.Project.GameModeClass = ATestGameMode::StaticClass();
    return O;
}

// The host's pawn possessed by the player of machine M.
ATestPawn* HostPawnOf(FNetTestBed& Bed, FNetTestBed::FMachine& M) {
    APlayerController* PC = M.GetPlayerController();
    for (ATestPawn* P : Bed.Host().GetActors<ATestPawn>())
        if (P->GetController() && PC && P->GetController()->NetId == PC->NetId) return P;
    return nullptr;
}
}  // namespace

TEST(NetRemoteCall, MulticastRunsOnHostAndClientsInOrderAfterEarlierChanges) {
    FNetTestBed Bed(TestOptions());
    FNetTestBed::FMachine& Bob = Bed.AddClient();
    FNetTestBed::FMachine& Ann = Bed.AddClient();
    ASSERT_TRUE(Bed.StepUntilAllJoined());
    auto* Rec = Bed.Host().GetWorld()->SpawnActor<ATestRecordActor>();
    Rec->NetUpdateFrequency = 0.5f;  // the changes below are not due; the calls carry them
    Rec->Score = 1;
    Rec->MulticastEvent("first", ETestPhase::Playing, Rec);  // an actor parameter travels as its id
    Rec->Score = 2;
    Rec->MulticastEvent("second", ETestPhase::Results);
    const TArray<FString> Expected = {"first/1/1/self", "second/2/2/none"};
    EXPECT_EQ(Rec->Events, Expected);
    Bed.Step(2);
    for (FNetTestBed::FMachine* M : {&Bob, &Ann}) {
        ATestRecordActor* Copy = M->Find(Rec);
        ASSERT_TRUE(Copy);
        EXPECT_EQ(Copy->Events, Expected);
    }
    // On a client a multicast only runs there.
    ATestRecordActor* OnBob = Bob.Find(Rec);
    OnBob->MulticastEvent("local", ETestPhase::Lobby);
    Bed.Step(2);
    EXPECT_EQ(OnBob->Events.Num(), 3);
    EXPECT_EQ(Rec->Events.Num(), 2);
}

TEST(NetRemoteCall, ServerCallsAreAcceptedOnlyFromTheOwnerAndClientCallsReachOnlyIt) {
    FNetTestBed Bed(TestOptions());
    FNetTestBed::FMachine& Bob = Bed.AddClient();
    FNetTestBed::FMachine& Ann = Bed.AddClient();
    ASSERT_TRUE(Bed.StepUntilAllJoined());
    ASSERT_TRUE(Bed.StepUntil([&] { return HostPawnOf(Bed, Bob) && Bob.Find(HostPawnOf(Bed, Bob)); }));
    ATestPawn* BobPawn = HostPawnOf(Bed, Bob);
    ATestPawn* BobOnBob = Bob.Find(BobPawn);
    ATestPawn* BobOnAnn = Ann.Find(BobPawn);
    ASSERT_TRUE(BobOnBob && BobOnAnn);

    BobOnBob->ServerRequest("hit", ETestPhase::Playing);
    BobOnBob->ServerTiles({{1, 1}, {2, 2}});
    // Ann does not own Bob's pawn: her client drops the call, and a forged one is refused below.
    BobOnAnn->ServerRequest("steal", ETestPhase::Lobby);
    Bed.Step(3);
    EXPECT_EQ(BobPawn->ServerRequests, (TArray<FString>{"hit/1", "tiles 2"}));

    // Forge Ann's call as if her client thought it owned the pawn: the host refuses it and keeps her.
    BobOnAnn->SetRole(ROLE_AutonomousProxy);
    BobOnAnn->ServerRequest("forged", ETestPhase::Lobby);
    Bed.Step(3);
    EXPECT_EQ(BobPawn->ServerRequests.Num(), 2);
    EXPECT_TRUE(Ann.IsInGame());

    // Client calls go to the owner only; on the host they run for a local owner and are dropped otherwise.
    BobPawn->ClientMove({4, 5});
    Bed.Step(2);
    EXPECT_EQ(BobOnBob->ClientMoves, (TArray<FIntPoint>{{4, 5}}));
    EXPECT_TRUE(BobOnAnn->ClientMoves.IsEmpty());
    EXPECT_TRUE(BobPawn->ClientMoves.IsEmpty());
    auto* Bot = Bed.Host().GetWorld()->SpawnActor<ATestPawn>();
    Bot->ClientMove({1, 1});
    EXPECT_TRUE(Bot->ClientMoves.IsEmpty());
}

TEST(NetRemoteCall, BadParametersCloseOnlyTheSendersConnection) {
    FNetTestBed Bed(TestOptions());
    FNetTestBed::FMachine& Bob = Bed.AddClient();
    FNetTestBed::FMachine& Ann = Bed.AddClient();
    ASSERT_TRUE(Bed.StepUntilAllJoined());
    ASSERT_TRUE(Bed.StepUntil([&] { return HostPawnOf(Bed, Bob) && Bob.Find(HostPawnOf(Bed, Bob)); }));
    ATestPawn* BobPawn = HostPawnOf(Bed, Bob);
    ATestPawn* BobOnBob = Bob.Find(BobPawn);
    // An enum out of range, written by hand into a call of Bob's own pawn.
    UNetDriver* Driver = Bob.GetDriver();
    struct FForged : FRemoteFunction {
        FForged() : FRemoteFunction("forged.ServerRequest", ERemoteCall::Server) {}
        bool AcceptsActor(AActor*) const override { return true; }
        bool Receive(AActor*, FNetArchive&) const override { return true; }
    };
    const FRemoteFunction* Real = FRemoteFunction::Find(FRemoteFunction::IdOfName("ATestPawn.ServerRequest"));
    ASSERT_TRUE(Real);
    Driver->SendCall(Driver->GetServerConnection(), BobOnBob, *Real, [](FNetArchive& Ar) {
        FString What = "x";
        uint32 BadPhase = 9;
        Ar << What << BadPhase;
    });
    Bed.Step(3);
    EXPECT_TRUE(BobPawn->ServerRequests.IsEmpty());
    ASSERT_TRUE(Bed.StepUntil([&] { return !Bob.NetworkFailures.IsEmpty(); }, 1.0));
    EXPECT_EQ(Bob.NetworkFailures[0], ENetworkFailure::ConnectionLost);
    EXPECT_TRUE(Ann.IsInGame());
    EXPECT_EQ(Bed.Host().GetDriver()->GetClientConnections().Num(), 1);
}

TEST(NetRemoteCall, GarbageFromAPeerNeverHurtsTheHost) {
    FNetTestBed Bed(TestOptions());
    FNetTestBed::FMachine& Ann = Bed.AddClient();
    ASSERT_TRUE(Bed.StepUntilAllJoined());
    auto* Rec = Bed.Host().GetWorld()->SpawnActor<ATestRecordActor>();

    // Raw peers that send junk before and instead of a hello, and a hello followed by junk.
    const TArray<TArray<uint8>> Junk = {
        {},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {1, 200, 1},
        {13, 3, 1, 2, 3},
        {1, 0x80, 0x80, 0x80, 0x80, 0x10},
    };
    uint32 Seed = 12345;
    TArray<TArray<uint8>> Packets = Junk;
    for (int32 I = 0; I < 40; ++I) {
        TArray<uint8> P;
        const int32 N = 1 + static_cast<int32>((Seed = Seed * 1103515245u + 12345u) >> 24) % 64;
        for (int32 K = 0; K < N; ++K) P.Add(static_cast<uint8>((Seed = Seed * 1103515245u + 12345u) >> 16));
        Packets.Add(P);
    }
    int32 Sent = 0;
    for (const TArray<uint8>& P : Packets) {
        FNetTransport Raw;
        FString Error;
        ASSERT_TRUE(Raw.Connect("127.0.0.1", Bed.GetPort(), 1 << 20, Error));
        FNetTransportEvent E;
        bool bConnected = false;
        for (int32 I = 0; I < 200 && !bConnected; ++I) {
            Bed.Step();
            while (Raw.Poll(E))
                if (E.Type == FNetTransportEvent::Connect) {
                    bConnected = true;
                    if (!P.IsEmpty() && Raw.Send(E.Peer, P)) ++Sent;
                    Raw.Flush();
                }
        }
        Bed.Step(2);
    }
    EXPECT_GT(Sent, 40);
    // The host still serves its player and holds no connection for the junk peers.
    Rec->Score = 99;
    ASSERT_TRUE(Bed.StepUntil([&] { return Ann.Find(Rec) && Ann.Find(Rec)->Score == 99; }, 1.0));
    EXPECT_EQ(Bed.Host().GetDriver()->GetClientConnections().Num(), 1);
    EXPECT_TRUE(Ann.IsInGame());
}
