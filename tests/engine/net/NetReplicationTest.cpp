#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

#include "tests/engine/net/NetTestActors.h"
#include "tests/engine/net/NetTestBed.h"

namespace {
struct FJoinedBed {
    FNetTestBed Bed;
    FNetTestBed::FMachine* Bob;
    FNetTestBed::FMachine* Ann;
    FJoinedBed() : Bed(Options()) {
        Bob = &Bed.AddClient("?Name=Bob");
        Ann = &Bed.AddClient("?Name=Ann");
        EXPECT_TRUE(Bed.StepUntilAllJoined());
    }
    static FNetTestBedOptions Options() {
        FNetTestBedOptions O;
        O.Project.GameModeClass = ATestGameMode::StaticClass();
        return O;
    }
    UWorld* HostWorld() { return Bed.Host().GetWorld(); }
    // The client copy of a host actor, once it exists there.
    template <class T>
    T* OnClient(FNetTestBed::FMachine& M, const T* HostActor) {
        T* Copy = nullptr;
        Bed.StepUntil([&] { return (Copy = M.Find(HostActor)) != nullptr; }, 1.0);
        return Copy;
    }
    ATestPawn* PawnOf(FNetTestBed::FMachine& M) {
        for (ATestPawn* P : Bed.Host().GetActors<ATestPawn>())
            if (APlayerController* PC = P->GetController<APlayerController>())
                if (PC->NetConnection &&
                    Bed.Host().GetDriver()->FindOwningConnection(P) == PC->NetConnection &&
                    M.Find(static_cast<AActor*>(PC)))
                    return P;
        return nullptr;
    }
};
}  // namespace

TEST(NetReplication, InitialValuesComeBeforeBeginPlayAndHandlersOnlyForChanges) {
    FJoinedBed B;
    auto* Rec = B.HostWorld()->SpawnActor<ATestRecordActor>(FVector(300, 0, 0));
    Rec->Phase = ETestPhase::Playing;
    Rec->Score = 7;  // differs from the default -1: its handler runs once after BeginPlay
    Rec->Rows = {{"Bob", 3, true}};
    Rec->Tiles = {{1, 2}, {-3, 4}};
    Rec->From = FVector(10.4, -20.6, 0);
    ATestRecordActor* Copy = B.OnClient(*B.Bob, Rec);
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Copy->ScoreAtBeginPlay, 7);
    EXPECT_EQ(Copy->HandlersBeforeBeginPlay, 0);
    EXPECT_EQ(Copy->Phase, ETestPhase::Playing);
    EXPECT_EQ(Copy->Rows, Rec->Rows);
    EXPECT_EQ(Copy->Tiles, Rec->Tiles);
    EXPECT_EQ(Copy->From.X, 10.0);
    EXPECT_EQ(Copy->From.Y, -21.0);
    EXPECT_EQ(Copy->LookChanged, 1);  // Score and Banner share the handler; only Score differed
    EXPECT_EQ(Copy->RowsChanged, 1);
    EXPECT_EQ(Copy->CounterChanged, 0);  // still at its default
    EXPECT_EQ(Copy->GetLocalRole(), ROLE_SimulatedProxy);

    // A change reaches the client and runs the handler once, even for two properties sharing it.
    Rec->Score = 8;
    Rec->Banner = "Go!";
    B.Bed.Step(2);
    EXPECT_EQ(Copy->Score, 8);
    EXPECT_EQ(Copy->Banner, "Go!");
    EXPECT_EQ(Copy->LookChanged, 2);
    // Unchanged values send nothing and run nothing.
    const uint64 BytesBefore = B.Bed.Host().GetDriver()->GetTotalCounters().BytesOut;
    B.Bed.StepSeconds(0.5);
    EXPECT_EQ(Copy->LookChanged, 2);
    EXPECT_EQ(Copy->RowsChanged, 1);
    const FNetCounters After = B.Bed.Host().GetDriver()->GetTotalCounters();
    EXPECT_LT(After.BytesOut - BytesBefore, 200u) << "only time replies may flow while nothing changes";
    EXPECT_GT(After.PacketsIn, 0u);
    EXPECT_GT(B.Bob->GetDriver()->GetServerConnection()->GetCounters().BytesIn, 0u);

    // A value set back to what the client already shows is not news to it.
    Rec->Rows[0].Wins = 4;
    B.Bed.Step(2);
    EXPECT_EQ(Copy->Rows[0].Wins, 4);
    EXPECT_EQ(Copy->RowsChanged, 2);

    // Destroying the actor removes it from the client.
    Rec->Destroy();
    B.Bed.Step(2);
    EXPECT_FALSE(B.Bob->Find(Rec));
    EXPECT_TRUE(B.Bob->GetActors<ATestRecordActor>().IsEmpty());
}

TEST(NetReplication, ByteCounterWrapsAndStillRunsItsHandler) {
    FJoinedBed B;
    auto* Rec = B.HostWorld()->SpawnActor<ATestRecordActor>();
    ATestRecordActor* Copy = B.OnClient(*B.Bob, Rec);
    ASSERT_TRUE(Copy);
    for (int32 I = 1; I <= 256; ++I) {
        ++Rec->Counter;
        Rec->ForceNetUpdate();
        B.Bed.Step();
    }
    EXPECT_EQ(Rec->Counter, 0);
    B.Bed.Step();
    EXPECT_EQ(Copy->Counter, 0);
    EXPECT_EQ(Copy->CounterChanged, 256);
}

TEST(NetReplication, EveryConnectionGetsTheValuesItLacksAndNoMore) {
    FJoinedBed B;
    auto* Rec = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Rec->Score = 1;
    ATestRecordActor* OnBob = B.OnClient(*B.Bob, Rec);
    ASSERT_TRUE(OnBob);
    for (int32 Score : {2, 1, 2}) {  // back to values sent before: each is news again
        Rec->Score = Score;
        B.Bed.Step(2);
        EXPECT_EQ(OnBob->Score, Score);
    }
    // A late joiner gets the current values at its spawn; the others get only later changes.
    FNetTestBed::FMachine& Carl = B.Bed.AddClient("?Name=Carl");
    ASSERT_TRUE(B.Bed.StepUntilAllJoined());
    ATestRecordActor* OnCarl = B.OnClient(Carl, Rec);
    ASSERT_TRUE(OnCarl);
    EXPECT_EQ(OnCarl->Score, 2);
    const int32 BobHandlers = OnBob->LookChanged, CarlHandlers = OnCarl->LookChanged;
    Rec->Score = 3;
    Rec->Score = 2;  // changed and back before the next update: nothing to send
    B.Bed.Step(3);
    EXPECT_EQ(OnBob->LookChanged, BobHandlers);
    EXPECT_EQ(OnCarl->LookChanged, CarlHandlers);
    Rec->Score = 5;
    B.Bed.Step(2);
    EXPECT_EQ(OnBob->Score, 5);
    EXPECT_EQ(OnCarl->Score, 5);
    EXPECT_EQ(OnCarl->LookChanged, CarlHandlers + 1);
}

TEST(NetReplication, UpdateFrequencyHoldsChangesUntilDueOrForced) {
    FJoinedBed B;
    auto* Rec = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Rec->NetUpdateFrequency = 2.f;  // every 0.5 s
    ATestRecordActor* Copy = B.OnClient(*B.Bob, Rec);
    ASSERT_TRUE(Copy);
    B.Bed.StepSeconds(0.6);
    Rec->Score = 1;
    B.Bed.Step(3);
    EXPECT_EQ(Copy->Score, -1) << "not due yet";
    EXPECT_TRUE(B.Bed.StepUntil([&] { return Copy->Score == 1; }, 0.6));
    Rec->Score = 2;
    Rec->ForceNetUpdate();
    B.Bed.Step(2);
    EXPECT_EQ(Copy->Score, 2) << "forced updates go at once";
}

TEST(NetReplication, SkipOwnerPropertyReachesOthersButNeverTheOwner) {
    FJoinedBed B;
    ATestPawn* BobPawn = B.PawnOf(*B.Bob);
    ASSERT_TRUE(BobPawn);
    ATestPawn* OnBob = B.OnClient(*B.Bob, BobPawn);
    ATestPawn* OnAnn = B.OnClient(*B.Ann, BobPawn);
    ASSERT_TRUE(OnBob && OnAnn);
    EXPECT_TRUE(OnBob->IsLocallyControlled());
    EXPECT_FALSE(OnAnn->IsLocallyControlled());
    BobPawn->SwingCount = 5;
    BobPawn->DisplayName = "Bobby";
    B.Bed.Step(3);
    EXPECT_EQ(OnAnn->SwingCount, 5);
    EXPECT_EQ(OnAnn->SwingsSeen, 1);
    EXPECT_EQ(OnBob->SwingCount, 0);
    EXPECT_EQ(OnBob->SwingsSeen, 0);
    EXPECT_EQ(OnBob->DisplayName, "Bobby");
    // A client that joins later gets the current value too, unless it is the owner.
    FNetTestBed::FMachine& Cid = B.Bed.AddClient("?Name=Cid");
    ASSERT_TRUE(B.Bed.StepUntilAllJoined());
    ATestPawn* OnCid = B.OnClient(Cid, BobPawn);
    ASSERT_TRUE(OnCid);
    EXPECT_EQ(OnCid->SwingCount, 5);
}

TEST(NetReplication, SkipOwnerValueReachesAFormerOwnerWhenOwnershipMovesAboveTheActor) {
    FJoinedBed B;
    APlayerController* BobPC = B.PawnOf(*B.Bob)->GetController<APlayerController>();
    APlayerController* AnnPC = B.PawnOf(*B.Ann)->GetController<APlayerController>();
    ASSERT_TRUE(BobPC && AnnPC);
    // The toy belongs to whoever owns its holder; nothing of the toy itself changes hands.
    auto* Holder = B.HostWorld()->SpawnActor<ATestRecordActor>();
    auto* Toy = B.HostWorld()->SpawnActor<ATestPawn>();
    Holder->SetOwner(BobPC);
    Toy->SetOwner(Holder);
    Toy->SwingCount = 5;
    ATestPawn* OnBob = B.OnClient(*B.Bob, Toy);
    ATestPawn* OnAnn = B.OnClient(*B.Ann, Toy);
    ASSERT_TRUE(OnBob && OnAnn);
    B.Bed.Step(3);
    EXPECT_EQ(OnAnn->SwingCount, 5);
    EXPECT_EQ(OnBob->SwingCount, 0);
    Holder->SetOwner(AnnPC);
    B.Bed.Step(3);
    EXPECT_EQ(OnBob->SwingCount, 5);
    EXPECT_EQ(OnAnn->SwingCount, 5);
    // Changes from here on skip the new owner only.
    Toy->SwingCount = 6;
    B.Bed.Step(3);
    EXPECT_EQ(OnBob->SwingCount, 6);
    EXPECT_EQ(OnAnn->SwingCount, 5);
}

TEST(NetReplication, AnOwnerOnlyActorReachesItsNewOwnerInTheFrameOwnershipMoves) {
    FJoinedBed B;
    APlayerController* BobPC = B.PawnOf(*B.Bob)->GetController<APlayerController>();
    APlayerController* AnnPC = B.PawnOf(*B.Ann)->GetController<APlayerController>();
    ASSERT_TRUE(BobPC && AnnPC);
    // Owned through a holder, so the owner is found by walking the chain, not on the actor itself.
    auto* Holder = B.HostWorld()->SpawnActor<ATestRecordActor>();
    auto* Secret = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Secret->bOnlyRelevantToOwner = true;
    Secret->Score = 7;
    Holder->SetOwner(BobPC);
    Secret->SetOwner(Holder);
    ASSERT_TRUE(B.OnClient(*B.Bob, Secret));
    B.Bed.Step(3);
    EXPECT_FALSE(B.Ann->Find(Secret));
    // One frame: the host's flush sees the new owner and the client reads what it sent.
    Holder->SetOwner(AnnPC);
    B.Bed.Step(1);
    ATestRecordActor* OnAnn = B.Ann->Find(Secret);
    ASSERT_TRUE(OnAnn);
    EXPECT_EQ(OnAnn->Score, 7);
    // The former owner keeps its copy and still gets the changes.
    Secret->Score = 8;
    B.Bed.Step(1);
    EXPECT_EQ(OnAnn->Score, 8);
    EXPECT_EQ(B.Bob->Find(Secret)->Score, 8);
    // Not replicated from the moment it is switched off: a new owner gets nothing.
    auto* Hidden = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Hidden->bOnlyRelevantToOwner = true;
    Hidden->SetOwner(BobPC);
    ASSERT_TRUE(B.OnClient(*B.Bob, Hidden));
    Hidden->bReplicates = false;
    Hidden->SetOwner(AnnPC);
    B.Bed.Step(3);
    EXPECT_FALSE(B.Ann->Find(Hidden));
}

// The host keeps each actor's owner chain from one frame to the next; a link that changes between
// two frames, without any owner being set, still moves the actor to its new owner.
TEST(NetReplication, AnOwnerFoundThroughAControllerOrAHolderFollowsTheLinksThatChangeBetweenFrames) {
    FJoinedBed B;
    APlayerController* BobPC = B.PawnOf(*B.Bob)->GetController<APlayerController>();
    APlayerController* AnnPC = B.PawnOf(*B.Ann)->GetController<APlayerController>();
    ASSERT_TRUE(BobPC && AnnPC);
    UNetDriver* Host = B.Bed.Host().GetDriver();
    auto* Toy = B.HostWorld()->SpawnActor<ATestPawn>();
    Toy->SetController(BobPC);
    Toy->SwingCount = 1;
    ATestPawn* OnBob = B.OnClient(*B.Bob, Toy);
    ATestPawn* OnAnn = B.OnClient(*B.Ann, Toy);
    ASSERT_TRUE(OnBob && OnAnn);
    B.Bed.Step(2);
    EXPECT_EQ(Host->FindOwningConnection(Toy), BobPC->NetConnection);
    EXPECT_EQ(OnBob->SwingCount, 0);
    EXPECT_EQ(OnAnn->SwingCount, 1);
    // Only the controller changes: the skip-owner value now skips Ann and reaches Bob.
    Toy->SetController(AnnPC);
    Toy->SwingCount = 2;
    B.Bed.Step(2);
    EXPECT_EQ(OnBob->SwingCount, 2);
    EXPECT_EQ(OnAnn->SwingCount, 1);

    // Two links deep: the holder goes, and with it the owner.
    auto* Holder = B.HostWorld()->SpawnActor<ATestRecordActor>();
    auto* Secret = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Secret->bOnlyRelevantToOwner = true;
    Holder->SetOwner(Toy);
    Secret->SetOwner(Holder);
    ASSERT_TRUE(B.OnClient(*B.Ann, Secret));
    B.Bed.Step(2);
    EXPECT_FALSE(B.Bob->Find(Secret));
    Toy->SetController(BobPC);
    B.Bed.Step(1);
    EXPECT_TRUE(B.Bob->Find(Secret)) << "the controller two links up changed hands";
    Holder->Destroy();
    B.Bed.Step(1);
    EXPECT_EQ(Host->FindOwningConnection(Secret), nullptr);
    // The connection named at the top of a chain closes: its actors belong to nobody.
    Secret->SetOwner(AnnPC);
    B.Bed.Step(1);
    EXPECT_EQ(Host->FindOwningConnection(Secret), AnnPC->NetConnection);
    UNetConnection* AnnConnection = AnnPC->NetConnection;
    B.Bed.ShutdownMachine(*B.Ann);
    ASSERT_TRUE(B.Bed.StepUntil([&] { return Host->GetClientConnections().Num() == 1; }));
    EXPECT_NE(Host->FindOwningConnection(Secret), AnnConnection);
    EXPECT_EQ(Host->FindOwningConnection(Secret), nullptr);
}

// A call sends what its actor's receivers lack before the frame's flush does; an owner-only actor
// that a call's pass held back is still looked at when its owner changes later.
TEST(NetReplication, AnOwnerOnlyActorHeldBackBeforeACallReachesItsLaterOwner) {
    FJoinedBed B;
    APlayerController* BobPC = B.PawnOf(*B.Bob)->GetController<APlayerController>();
    APlayerController* AnnPC = B.PawnOf(*B.Ann)->GetController<APlayerController>();
    ASSERT_TRUE(BobPC && AnnPC);
    auto* Rec = B.HostWorld()->SpawnActor<ATestRecordActor>();
    ASSERT_TRUE(B.OnClient(*B.Ann, Rec) && B.OnClient(*B.Bob, Rec));
    auto* Secret = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Secret->bOnlyRelevantToOwner = true;
    Secret->SetOwner(BobPC);
    Rec->MulticastEvent("hi", ETestPhase::Lobby);
    B.Bed.Step(3);
    EXPECT_TRUE(B.Bob->Find(Secret));
    EXPECT_FALSE(B.Ann->Find(Secret));
    Secret->SetOwner(AnnPC);
    B.Bed.Step(2);
    EXPECT_TRUE(B.Ann->Find(Secret));
}

TEST(NetReplication, AConnectionInTheFreedPlaceOfALeftOneHoldsNothingOfWhatItHad) {
    FJoinedBed B;
    APlayerController* AnnPC = B.PawnOf(*B.Ann)->GetController<APlayerController>();
    ASSERT_TRUE(AnnPC);
    // Ann holds an owner-only actor that then belongs to nobody, so no later connection is sent it.
    auto* Secret = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Secret->bOnlyRelevantToOwner = true;
    Secret->SetOwner(AnnPC);
    ASSERT_TRUE(B.OnClient(*B.Ann, Secret));
    Secret->SetOwner(nullptr);
    B.Bed.Step(2);
    B.Bed.ShutdownMachine(*B.Ann);
    ASSERT_TRUE(B.Bed.StepUntil([&] { return B.Bed.Host().GetDriver()->GetClientConnections().Num() == 1; }));
    FNetTestBed::FMachine& Cid = B.Bed.AddClient("?Name=Cid");
    ASSERT_TRUE(B.Bed.StepUntilAllJoined());
    B.Bed.Step(3);
    const uint64 Before = Cid.GetDriver()->GetServerConnection()->GetCounters().BytesIn;
    Secret->Banner = FString(std::string(2000, 'x'));
    Secret->Score = 9;
    B.Bed.StepSeconds(0.5);
    EXPECT_FALSE(Cid.Find(Secret));
    EXPECT_LT(Cid.GetDriver()->GetServerConnection()->GetCounters().BytesIn - Before, 200u)
        << "only time replies may flow: the newcomer never had the actor";
    // Destroying it tells nobody either.
    Secret->Destroy();
    B.Bed.StepSeconds(0.2);
    EXPECT_LT(Cid.GetDriver()->GetServerConnection()->GetCounters().BytesIn - Before, 250u);
}

TEST(NetReplication, ActorReferencesResolveWhenTheActorExistsAndReadNullOtherwise) {
    FJoinedBed B;
    auto* Rec = B.HostWorld()->SpawnActor<ATestRecordActor>();
    auto* Other = B.HostWorld()->SpawnActor<ATestRecordActor>();
    auto* Local = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Local->bReplicates = false;
    // Set in the same frame as Other's spawn, and pointing at an actor spawned after Rec.
    Rec->Target = Other;
    ATestRecordActor* Copy = B.OnClient(*B.Bob, Rec);
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Copy->Target, B.Bob->Find(Other));
    EXPECT_NE(Copy->Target, nullptr);
    Rec->Target = Local;  // never replicated: null on clients
    B.Bed.Step(2);
    EXPECT_EQ(Copy->Target, nullptr);
    EXPECT_EQ(Copy->TargetChanged, 2);
    // A referenced actor that goes leaves no stale pointer behind on the client.
    Rec->Target = Other;
    B.Bed.Step(2);
    ASSERT_NE(Copy->Target, nullptr);
    Other->Destroy();
    B.Bed.Step(2);
    EXPECT_EQ(Copy->Target, nullptr);
}

// The host knows an unchanged reference, string or array without encoding it; these are the cases
// where the same pointer or the same kind of value still makes news.
TEST(NetReplication, ReferencesStringsAndArraysAreNewsExactlyWhenTheirEncodingChanges) {
    FJoinedBed B;
    auto* Rec = B.HostWorld()->SpawnActor<ATestRecordActor>();
    auto* Local = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Local->bReplicates = false;
    Rec->Target = Local;
    ATestRecordActor* Copy = B.OnClient(*B.Bob, Rec);
    ASSERT_TRUE(Copy);
    B.Bed.Step(3);
    EXPECT_EQ(Copy->Target, nullptr);
    const int32 TargetSeen = Copy->TargetChanged;
    // Another actor that does not replicate encodes as none too: no news.
    auto* Other = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Other->bReplicates = false;
    Rec->Target = Other;
    B.Bed.Step(2);
    Rec->Target = Local;
    B.Bed.Step(2);
    EXPECT_EQ(Copy->TargetChanged, TargetSeen);

    // The same pointer gets an id once its actor replicates.
    Local->bReplicates = true;
    ATestRecordActor* LocalCopy = B.OnClient(*B.Bob, Local);
    ASSERT_TRUE(LocalCopy);
    B.Bed.Step(2);
    EXPECT_EQ(Copy->Target, LocalCopy);
    EXPECT_EQ(Copy->TargetChanged, TargetSeen + 1);

    // Its actor goes and another takes its place, maybe at its address: the new one's id travels.
    Local->Destroy();
    auto* Next = B.HostWorld()->SpawnActor<ATestRecordActor>();
    Rec->Target = Next;
    ATestRecordActor* NextCopy = B.OnClient(*B.Bob, Next);
    ASSERT_TRUE(NextCopy);
    B.Bed.Step(2);
    EXPECT_EQ(Copy->Target, NextCopy);
    // Gone while still pointed at (a stale pointer): none from then on.
    Next->Destroy();
    B.Bed.Step(2);
    EXPECT_EQ(Copy->Target, nullptr);
    Rec->Target = nullptr;

    // A string and an array changed and changed back between two updates: nothing new.
    Rec->NetUpdateFrequency = 2.f;  // every 0.5 s
    Rec->Tiles = {{1, 2}, {3, 4}};
    Rec->Banner = "Hi";
    B.Bed.StepSeconds(0.6);
    EXPECT_EQ(Copy->Tiles, Rec->Tiles);
    const int32 LookSeen = Copy->LookChanged;
    Rec->Banner = "Ho";
    Rec->Tiles.Add({5, 6});
    B.Bed.Step();
    Rec->Banner = "Hi";
    Rec->Tiles.Pop();
    B.Bed.StepSeconds(0.6);
    EXPECT_EQ(Copy->LookChanged, LookSeen);
    // The same length with other contents goes.
    Rec->Tiles[1] = {4, 3};
    Rec->Banner = "Ha";
    B.Bed.StepSeconds(0.6);
    EXPECT_EQ(Copy->Tiles, Rec->Tiles);
    EXPECT_EQ(Copy->Banner, "Ha");
    EXPECT_EQ(Copy->LookChanged, LookSeen + 1);
}

TEST(NetReplication, ServerTimeEstimateTracksTheHostClock) {
    FJoinedBed B;
    B.Bed.StepSeconds(1.5);
    UWorld* Client = B.Ann->GetWorld();
    ASSERT_TRUE(Client->GetGameState());
    for (int32 I = 0; I < 5; ++I) {
        B.Bed.StepSeconds(0.37);
        const double Host = B.HostWorld()->GetTimeSeconds();
        const double Estimate = Client->GetGameState()->GetServerWorldTimeSeconds();
        EXPECT_NEAR(Estimate, Host, 0.005);
        // The client world started later, so its own clock is behind.
        EXPECT_LT(Client->GetTimeSeconds(), Host - 0.01);
    }
    EXPECT_EQ(B.HostWorld()->GetGameState()->GetServerWorldTimeSeconds(), B.HostWorld()->GetTimeSeconds());
}

// A plain record with a hole after its first field: the hole's bytes may differ while its value
// does not.
struct FTestPadded {
    uint8 Kind = 0;
    int32 Count = 0;
};
static_assert(sizeof(FTestPadded) > sizeof(uint8) + sizeof(int32));
inline void NetSerialize(FNetArchive& Ar, FTestPadded& V) { Ar << V.Kind << V.Count; }
template <>
struct TNetPlainValue<FTestPadded> : std::true_type {};

// Plain values beside a string, all with one handler that counts the updates seen.
class ATestPlainActor : public AActor {
    DECLARE_CLASS(ATestPlainActor, AActor)
public:
    ATestPlainActor() {
        bReplicates = true;
        bAlwaysRelevant = true;
    }
    FTestPadded Padded;
    float Level = 0.f;
    FString Label;
    int32 Updates = 0;
    void OnRep_Any() { ++Updates; }
    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override {
        Super::GetLifetimeReplicatedProps(Out);
        Out.Add(&ATestPlainActor::Padded, &ATestPlainActor::OnRep_Any);
        Out.Add(&ATestPlainActor::Level, &ATestPlainActor::OnRep_Any);
        Out.Add(&ATestPlainActor::Label, &ATestPlainActor::OnRep_Any);
    }
};

TEST(NetReplication, PlainValuesAreNewsExactlyWhenTheirEncodingChanges) {
    FJoinedBed B;
    auto* A = B.HostWorld()->SpawnActor<ATestPlainActor>();
    A->NetUpdateFrequency = 2.f;  // every 0.5 s
    ATestPlainActor* Copy = B.OnClient(*B.Bob, A);
    ASSERT_TRUE(Copy);
    const auto Settle = [&] { B.Bed.StepSeconds(0.6); };
    Settle();
    int32 Seen = Copy->Updates;

    // Changed and changed back between two updates: nothing new.
    A->Padded.Count = 5;
    B.Bed.Step();
    A->Padded.Count = 0;
    Settle();
    EXPECT_EQ(Copy->Updates, Seen);

    // Other bytes in the hole: the same value; a field changed after that still goes.
    std::memset(reinterpret_cast<uint8*>(&A->Padded) + 1, 0x5A, offsetof(FTestPadded, Count) - 1);
    Settle();
    EXPECT_EQ(Copy->Updates, Seen);
    A->Padded.Kind = 3;
    Settle();
    EXPECT_EQ(Copy->Padded.Kind, 3);
    EXPECT_EQ(Copy->Updates, ++Seen);

    // Zero and minus zero compare equal but travel as different bits; a NaN is its bits.
    A->Level = -0.f;
    Settle();
    EXPECT_TRUE(std::signbit(Copy->Level));
    EXPECT_EQ(Copy->Updates, ++Seen);
    A->Level = std::nanf("");
    Settle();
    EXPECT_TRUE(std::isnan(Copy->Level));
    EXPECT_EQ(Copy->Updates, ++Seen);
    A->Level = std::nanf("");
    Settle();
    EXPECT_EQ(Copy->Updates, Seen);

    // A string changed beside unchanged plain values goes too.
    A->Label = "Hi";
    Settle();
    EXPECT_EQ(Copy->Label, "Hi");
    EXPECT_EQ(Copy->Updates, ++Seen);
}

// A row of strings and plain values whose codec writes exactly what its operator== compares.
enum class ETestSide : uint8 { Left, Right };
constexpr uint32 NetEnumCount(ETestSide) { return 2; }
struct FTestTeamRow {
    FString Name;
    ETestSide Side = ETestSide::Left;
    int32 Score = 0;
    bool bOut = false;
    bool operator==(const FTestTeamRow&) const = default;
};
inline void NetSerialize(FNetArchive& Ar, FTestTeamRow& V) { Ar << V.Name << V.Side << V.Score << V.bOut; }
template <>
struct TNetValueEncoded<FTestTeamRow> : std::true_type {};

class ATestRowsActor : public AActor {
    DECLARE_CLASS(ATestRowsActor, AActor)
public:
    ATestRowsActor() {
        bReplicates = true;
        bAlwaysRelevant = true;
    }
    TArray<FTestTeamRow> Rows;
    TArray<FString> Names;
    int32 Updates = 0;
    void OnRep_Any() { ++Updates; }
    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override {
        Super::GetLifetimeReplicatedProps(Out);
        Out.Add(&ATestRowsActor::Rows, &ATestRowsActor::OnRep_Any);
        Out.Add(&ATestRowsActor::Names, &ATestRowsActor::OnRep_Any);
    }
};

// The host compares arrays of rows and of strings with the copies it keeps instead of encoding
// them; any part that differs from the copy still goes.
TEST(NetReplication, ArraysOfRowsAreNewsExactlyWhenAnyPartChanges) {
    FJoinedBed B;
    auto* A = B.HostWorld()->SpawnActor<ATestRowsActor>();
    A->NetUpdateFrequency = 2.f;  // every 0.5 s
    const FString Long(40, 'x');  // kept apart from the row, unlike a short string
    A->Rows = {{"Ann", ETestSide::Left, 3, false}, {Long, ETestSide::Right, 1, true}};
    A->Names = {"Ann", Long};
    ATestRowsActor* Copy = B.OnClient(*B.Bob, A);
    ASSERT_TRUE(Copy);
    const auto Settle = [&] { B.Bed.StepSeconds(0.6); };
    Settle();
    ASSERT_EQ(Copy->Rows, A->Rows);
    int32 Seen = Copy->Updates;
    // Unchanged over several updates (the copies are kept from the second on): nothing new.
    Settle();
    Settle();
    EXPECT_EQ(Copy->Updates, Seen);

    // Changed and changed back between two updates: nothing new.
    A->Rows[0].Score = 9;
    A->Names.Add("Bob");
    B.Bed.Step();
    A->Rows[0].Score = 3;
    A->Names.Pop();
    Settle();
    EXPECT_EQ(Copy->Updates, Seen);

    const struct {
        const char* What;
        std::function<void(ATestRowsActor&)> Change;
    } Cases[] = {
        {"a short name, same length", [](ATestRowsActor& X) { X.Rows[0].Name = "Amy"; }},
        {"a long name in place", [](ATestRowsActor& X) { X.Rows[1].Name[39] = 'y'; }},
        {"a name's length", [](ATestRowsActor& X) { X.Rows[0].Name += "e"; }},
        {"an enum field", [](ATestRowsActor& X) { X.Rows[0].Side = ETestSide::Right; }},
        {"an int field", [](ATestRowsActor& X) { X.Rows[1].Score = -7; }},
        {"a bool field", [](ATestRowsActor& X) { X.Rows[1].bOut = false; }},
        {"the order of the rows", [](ATestRowsActor& X) { std::swap(X.Rows[0], X.Rows[1]); }},
        {"a row added", [](ATestRowsActor& X) { X.Rows.Add(FTestTeamRow{}); }},
        {"a row taken out", [](ATestRowsActor& X) { X.Rows.RemoveAt(0); }},
        {"no rows", [](ATestRowsActor& X) { X.Rows.Empty(); }},
        {"a string of the array in place", [](ATestRowsActor& X) { X.Names[1][0] = 'z'; }},
        {"a string of the array emptied", [](ATestRowsActor& X) { X.Names[0].clear(); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        C.Change(*A);
        Settle();
        EXPECT_EQ(Copy->Rows, A->Rows);
        EXPECT_EQ(Copy->Names, A->Names);
        EXPECT_EQ(Copy->Updates, ++Seen);
        // And held from then on.
        Settle();
        EXPECT_EQ(Copy->Updates, Seen);
    }
}
