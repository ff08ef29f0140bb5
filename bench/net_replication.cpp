// Replication traffic and cost of a host with several clients over loopback: a match-record actor
// with arrays and a pawn per player whose move record changes every frame, stepped at 60 frames a
// second on the manual clock. Prints bytes and packets per client per second in each direction and
// the wall time of one step of all machines.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/net/LifetimeProperty.h"
#include "engine/world/GameModeBase.h"
#include "tests/engine/net/NetTestBed.h"

namespace {
struct FBenchMove {
    FIntPoint From, To;
    float Duration = 0.f;
    uint16 Seq = 0;
};
void NetSerialize(FNetArchive& Ar, FBenchMove& M) { Ar << M.From << M.To << M.Duration << M.Seq; }

class ABenchRecord : public AActor {
    DECLARE_CLASS(ABenchRecord, AActor)
public:
    ABenchRecord() {
        bReplicates = true;
        bAlwaysRelevant = true;
        NetUpdateFrequency = 10.f;
    }
    float PhaseEnd = 0.f;
    TArray<FIntPoint> Destroyed;
    TArray<FString> Rankings;
    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override {
        Out.Add(&ABenchRecord::PhaseEnd);
        Out.Add(&ABenchRecord::Destroyed);
        Out.Add(&ABenchRecord::Rankings);
    }
};

class ABenchPawn : public APawn {
    DECLARE_CLASS(ABenchPawn, APawn)
public:
    ABenchPawn() {
        bReplicates = true;
        NetUpdateFrequency = 60.f;
    }
    FBenchMove Move;
    FString Name = "Penguin";
    int32 Freezes = 0;
    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override {
        Super::GetLifetimeReplicatedProps(Out);
        Out.Add(&ABenchPawn::Move, COND_SkipOwner);
        Out.Add(&ABenchPawn::Name);
        Out.Add(&ABenchPawn::Freezes);
    }
};

class ABenchMode : public AGameModeBase {
    DECLARE_CLASS(ABenchMode, AGameModeBase)
public:
    void PostLogin(APlayerController* PC) override {
        Super::PostLogin(PC);
        PC->Possess(GetWorld()->SpawnActor<ABenchPawn>());
    }
};
}  // namespace

int main(int argc, char** argv) {
    const int32 Clients = argc > 1 ? std::atoi(argv[1]) : 8;
    const int32 Seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    FLog::SetLevel(ELogVerbosity::Warning);
    RegisterClass<ABenchRecord>();
    RegisterClass<ABenchPawn>();
    FNetTestBedOptions O;
    O.Project.GameModeClass = ABenchMode::StaticClass();
    FNetTestBed Bed(O);
    for (int32 I = 0; I < Clients; ++I) Bed.AddClient(FString::Printf("?Name=P%d", I));
    if (!Bed.StepUntilAllJoined(10.0)) {
        std::printf("net_replication: the clients did not join\n");
        return 1;
    }
    auto* Record = Bed.Host().GetWorld()->SpawnActor<ABenchRecord>();
    for (int32 I = 0; I < 10; ++I) Record->Rankings.Add(FString::Printf("Player%d\t%d", I, I * 3));
    Bed.StepSeconds(1.0);

    UNetDriver* Host = Bed.Host().GetDriver();
    const FNetCounters Start = Host->GetTotalCounters();
    const uint64 UdpStart = Host->GetUdpBytesSent();
    const int32 Frames = Seconds * 60;
    const auto T0 = std::chrono::steady_clock::now();
    for (int32 F = 0; F < Frames; ++F) {
        for (ABenchPawn* P : Bed.Host().GetWorld()->GetActorsOfClass<ABenchPawn>()) {
            // A step every 0.2 s, as a walking penguin makes.
            if (F % 12 == 0) {
                P->Move.From = P->Move.To;
                P->Move.To = P->Move.From + FIntPoint(1, 0);
                P->Move.Duration = 0.2f;
                ++P->Move.Seq;
                P->ForceNetUpdate();
            }
        }
        Record->PhaseEnd = static_cast<float>(F) / 60.f;
        if (F % 60 == 0) Record->Destroyed.Add(FIntPoint(F, F));
        Bed.Step();
    }
    const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    const FNetCounters End = Host->GetTotalCounters();
    const double PerClient = 1.0 / (Clients * Seconds);
    std::printf("net_replication: %d clients, %d s at 60 Hz\n", Clients, Seconds);
    std::printf("  host -> each client: %.0f bytes/s in %.1f packets/s (UDP with ENet: %.0f bytes/s)\n",
                double(End.BytesOut - Start.BytesOut) * PerClient,
                double(End.PacketsOut - Start.PacketsOut) * PerClient,
                double(Host->GetUdpBytesSent() - UdpStart) * PerClient);
    std::printf("  each client -> host: %.0f bytes/s in %.1f packets/s\n",
                double(End.BytesIn - Start.BytesIn) * PerClient,
                double(End.PacketsIn - Start.PacketsIn) * PerClient);
    std::printf("  one step of all %d machines: %.3f ms\n", Clients + 1, Wall * 1000.0 / Frames);
    return 0;
}
