// Cost of the real game host's frame beside the transport's. Two processes, paced at 60 Hz of wall
// time as a server runs: this one is the headless host with the arena and the game mode, playing a
// "Bomb Bay" match of 10 hard bots and 10 clients; a forked child plays the 10 clients, which walk
// and swing. The wall time of each host frame is kept while the match is played. Then, in the same
// run, a bare ENet host (the game's transport alone, no game) serves 10 peers of the child with the
// packets the game host and its clients exchanged, frame by frame, per peer, same counts and sizes;
// its frame is service, sends and flush. Prints median, p99 and mean of both, in CPU time of the
// frame's thread (what the frame costs, whatever else the machine runs) and in wall time, and the
// ratio of the CPU figures.
//
//     bench_host_frame [seconds of match to measure, default 20]
//
// To profile the host alone: perf record --call-graph dwarf -p <the parent's pid>.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchGame.h"
#include "engine/net/NetTransport.h"

namespace {

constexpr int32 NumClients = 10;

// Packets one side sent to one peer in one frame.
struct FSent {
    uint32 Packets = 0;
    uint32 Bytes = 0;
};
using FFrameTraffic = TArray<FSent>;  // one entry per peer

struct FMessage {
    char Command = 0;
    uint32 Value = 0;
};

struct FPipe {
    int Read = -1, Write = -1;
    void Send(char Command, uint32 Value = 0) const {
        const FMessage M{Command, Value};
        if (write(Write, &M, sizeof(M)) != sizeof(M)) std::exit(2);
    }
    void SendBytes(const void* Data, size_t Size) const {
        const char* P = static_cast<const char*>(Data);
        while (Size > 0) {
            const ssize_t N = write(Write, P, Size);
            if (N <= 0) std::exit(2);
            P += N;
            Size -= static_cast<size_t>(N);
        }
    }
    void ReadBytes(void* Data, size_t Size) const {
        char* P = static_cast<char*>(Data);
        while (Size > 0) {
            const ssize_t N = read(Read, P, Size);
            if (N <= 0) std::exit(2);
            P += N;
            Size -= static_cast<size_t>(N);
        }
    }
    FMessage Receive() const {
        FMessage M;
        ReadBytes(&M, sizeof(M));
        return M;
    }
    bool Ready() const {
        pollfd P{Read, POLLIN, 0};
        return poll(&P, 1, 0) > 0;
    }
};

void SendTraffic(const FPipe& Pipe, const TArray<FFrameTraffic>& Frames) {
    Pipe.Send('t', static_cast<uint32>(Frames.Num()));
    for (const FFrameTraffic& F : Frames) Pipe.SendBytes(F.data(), sizeof(FSent) * NumClients);
}
TArray<FFrameTraffic> ReceiveTraffic(const FPipe& Pipe) {
    const FMessage M = Pipe.Receive();
    TArray<FFrameTraffic> Frames;
    Frames.SetNum(static_cast<int32>(M.Value));
    for (FFrameTraffic& F : Frames) {
        F.SetNum(NumClients);
        Pipe.ReadBytes(F.data(), sizeof(FSent) * NumClients);
    }
    return Frames;
}

// The packets of one frame to each peer, at their average size.
void SendFrame(FNetTransport& T, const TArray<FNetPeerId>& Peers, const FFrameTraffic& Frame, int32 First,
               int32 Count) {
    TArray<uint8> Packet;
    for (int32 I = 0; I < Count; ++I) {
        const FSent& S = Frame[First + I];
        if (S.Packets == 0) continue;
        Packet.assign(std::max<uint32>(1, S.Bytes / S.Packets), 0x5A);
        for (uint32 P = 0; P < S.Packets; ++P) T.Send(Peers[I], Packet);
    }
}

// --- The child: the players ---

int RunClients(const FPipe& Pipe) {
    TArray<FFrameTraffic> Sent;
    {
        FBenchGame Players(false);
        const FMessage Join = Pipe.Receive();
        Players.AddClients(NumClients, static_cast<uint16>(Join.Value));
        bool bReported = false, bDriving = false;
        TArray<FNetCounters> Last;
        while (true) {
            if (Pipe.Ready()) {
                const FMessage M = Pipe.Receive();
                if (M.Command == 'D') bDriving = true;
                if (M.Command == 'S') break;
            }
            if (!bReported && Players.JoinedClients() == NumClients) {
                Pipe.Send('j');
                bReported = true;
            }
            if (bDriving) Players.DriveClients();
            Players.Step();
            if (bDriving) {
                FFrameTraffic& F = Sent.Emplace_GetRef();
                F.SetNum(NumClients);
                Last.SetNum(NumClients);
                for (int32 I = 0; I < NumClients; ++I) {
                    UNetDriver* D = FBenchGame::DriverOf(Players.GetClient(I));
                    const FNetCounters Now = D ? D->GetTotalCounters() : FNetCounters();
                    F[I] = {static_cast<uint32>(Now.PacketsOut - Last[I].PacketsOut),
                            static_cast<uint32>(Now.BytesOut - Last[I].BytesOut)};
                    Last[I] = Now;
                }
                if (Sent.Num() == 1) F = FFrameTraffic(NumClients);  // before the first frame: no baseline
            }
            Players.Pace();
        }
    }
    SendTraffic(Pipe, Sent);

    // The bare peers, replaying what the clients sent.
    const FMessage Bare = Pipe.Receive();
    TArray<std::unique_ptr<FNetTransport>> Peers;
    TArray<FNetPeerId> Ids;
    Ids.SetNum(NumClients);
    FString Error;
    for (int32 I = 0; I < NumClients; ++I) {
        Peers.Add(std::make_unique<FNetTransport>());
        Peers.Last()->Connect("127.0.0.1", static_cast<uint16>(Bare.Value), 1 << 20, Error);
    }
    FNetTransportEvent E;
    int32 Connected = 0;
    FFramePacer Pacer;
    while (Connected < NumClients) {
        for (int32 I = 0; I < NumClients; ++I)
            while (Peers[I]->Poll(E))
                if (E.Type == FNetTransportEvent::Connect) {
                    Ids[I] = E.Peer;
                    ++Connected;
                }
        Pacer.Wait();
    }
    Pipe.Send('b');
    Pipe.Receive();  // 'G'
    int32 Frame = 0;
    while (!Pipe.Ready()) {
        for (int32 I = 0; I < NumClients; ++I) {
            if (Frame < Sent.Num()) SendFrame(*Peers[I], {Ids[I]}, Sent[Frame], I, 1);
            Peers[I]->Flush();
            while (Peers[I]->Poll(E)) {
            }
        }
        ++Frame;
        Pacer.Wait();
    }
    return 0;
}

// --- The parent: the host ---

struct FStats {
    double Median = 0, P99 = 0, Mean = 0;
};

FStats StatsOf(TArray<double> Seconds) {
    FStats S;
    if (Seconds.IsEmpty()) return S;
    Seconds.Sort();
    double Sum = 0;
    for (double V : Seconds) Sum += V;
    S.Median = Seconds[Seconds.Num() / 2] * 1e6;
    S.P99 = Seconds[std::min(Seconds.Num() - 1, Seconds.Num() * 99 / 100)] * 1e6;
    S.Mean = Sum / Seconds.Num() * 1e6;
    return S;
}

int Fail(const char* Why, pid_t Child) {
    std::printf("host_frame: %s\n", Why);
    kill(Child, SIGTERM);
    waitpid(Child, nullptr, 0);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const double Seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    int Down[2], Up[2];
    if (pipe(Down) != 0 || pipe(Up) != 0) return 1;
    const pid_t Child = fork();
    if (Child < 0) return 1;
    if (Child == 0) return RunClients(FPipe{Down[0], Up[1]});
    const FPipe Pipe{Up[0], Down[1]};

    TArray<double> HostFrames, HostWall;
    TArray<FFrameTraffic> HostSent, ClientSent;
    int32 InMatch = 0, PlayingFrames = 0;
    const int32 Frames = static_cast<int32>(Seconds * 60.0);
    {
        FBenchGame Game(true, "-JIMap=3");
        if (!Game.IsHostUp()) return Fail("the host did not start", Child);
        Game.Mode()->SetBots(10, 2, nullptr);
        Pipe.Send('J', Game.GetPort());
        bool bJoined = false;
        if (!Game.StepUntil(
                [&] {
                    bJoined = bJoined || Pipe.Ready();
                    return bJoined && Game.ClientPenguins().Num() == NumClients;
                },
                30.0, true))
            return Fail("the clients did not join", Child);
        Pipe.Receive();
        Game.PutClientsOnPads();
        if (!Game.StepUntil([&] { return Game.IsPlaying(); }, 90.0, true))
            return Fail("no match started", Child);
        InMatch = Game.PenguinsInMatch();
        Pipe.Send('D');
        for (int32 F = 0; F < 60; ++F) {
            Game.Step();
            Game.Pace();
        }
        const TArray<UNetConnection*> Connections = Game.HostDriver()->GetClientConnections();
        TArray<FNetCounters> Last;
        for (UNetConnection* C : Connections) Last.Add(C->GetCounters());
        for (int32 F = 0; F < Frames; ++F) {
            HostFrames.Add(Game.Step());
            HostWall.Add(Game.LastHostWallSeconds);
            PlayingFrames += Game.IsPlaying() ? 1 : 0;
            FFrameTraffic& T = HostSent.Emplace_GetRef();
            T.SetNum(NumClients);
            for (int32 I = 0; I < std::min(NumClients, Connections.Num()); ++I) {
                const FNetCounters Now = Connections[I]->GetCounters();
                T[I] = {static_cast<uint32>(Now.PacketsOut - Last[I].PacketsOut),
                        static_cast<uint32>(Now.BytesOut - Last[I].BytesOut)};
                Last[I] = Now;
            }
            Game.Pace();
        }
        // The clients leave before the host does.
        Pipe.Send('S');
        ClientSent = ReceiveTraffic(Pipe);
    }

    // The bare host, replaying what the game host sent while the child replays its clients.
    FNetTransport Bare;
    FString Error;
    if (!Bare.Listen("127.0.0.1", 0, 64, 1 << 20, FNetAdmissionLimits(), Error))
        return Fail("the bare host could not listen", Child);
    Pipe.Send('B', Bare.GetLocalPort());
    TArray<FNetPeerId> Peers;
    FNetTransportEvent E;
    FFramePacer Pacer;
    while (!Pipe.Ready()) {
        while (Bare.Poll(E))
            if (E.Type == FNetTransportEvent::Connect) Peers.Add(E.Peer);
        Pacer.Wait();
    }
    Pipe.Receive();  // 'b'
    while (Bare.Poll(E))
        if (E.Type == FNetTransportEvent::Connect) Peers.Add(E.Peer);
    if (Peers.Num() != NumClients) return Fail("the bare host's peers did not connect", Child);
    Pipe.Send('G');
    TArray<double> BareFrames, BareWall;
    for (const FFrameTraffic& F : HostSent) {
        const double Wall = WallSeconds();
        const double Cpu = ThreadCpuSeconds();
        while (Bare.Poll(E)) {
        }
        SendFrame(Bare, Peers, F, 0, NumClients);
        Bare.Flush();
        BareFrames.Add(ThreadCpuSeconds() - Cpu);
        BareWall.Add(WallSeconds() - Wall);
        Pacer.Wait();
    }
    Pipe.Send('E');
    waitpid(Child, nullptr, 0);

    FSent Out, In;
    for (const FFrameTraffic& F : HostSent)
        for (const FSent& S : F) Out.Packets += S.Packets, Out.Bytes += S.Bytes;
    for (const FFrameTraffic& F : ClientSent)
        for (const FSent& S : F) In.Packets += S.Packets, In.Bytes += S.Bytes;
    const double ClientSeconds = std::max(1, ClientSent.Num()) / 60.0;
    const FStats G = StatsOf(HostFrames), GW = StatsOf(HostWall);
    const FStats B = StatsOf(BareFrames), BW = StatsOf(BareWall);
    std::printf(
        "host_frame: \"Bomb Bay\", %d penguins in the match (10 hard bots, %d clients), %d frames at 60 Hz "
        "(%d of them playing)\n",
        InMatch, NumClients, Frames, PlayingFrames);
    std::printf(
        "  traffic per second: host sends %.0f packets (%.0f bytes), receives %.0f packets (%.0f bytes)\n",
        Out.Packets / Seconds, Out.Bytes / Seconds, In.Packets / ClientSeconds, In.Bytes / ClientSeconds);
    std::printf("  CPU per frame     game host: median %7.1f us  p99 %7.1f us  mean %7.1f us\n", G.Median,
                G.P99, G.Mean);
    std::printf("                    bare ENet: median %7.1f us  p99 %7.1f us  mean %7.1f us\n", B.Median,
                B.P99, B.Mean);
    std::printf("  wall per frame    game host: median %7.1f us  p99 %7.1f us\n", GW.Median, GW.P99);
    std::printf("                    bare ENet: median %7.1f us  p99 %7.1f us\n", BW.Median, BW.P99);
    std::printf("  ratio game / bare (CPU): median %.2f, mean %.2f\n", G.Median / B.Median, G.Mean / B.Mean);
    return 0;
}
