// Downstream traffic of the real game: a headless host (the game's arena and game mode, as a server
// runs it) and 20 clients over loopback, stepped together at 60 Hz on the manual clock, play a
// "Frozen Field" match in which every client walks and swings through its own player controller.
// Prints, per client and second, what the host sends: the game's own bytes, the UDP payload (ENet's
// headers, acknowledgements and pings included) and that with IP and UDP headers (28 bytes a
// datagram); what a client sends back; and how many penguins were in play and not frozen. The
// joins are paced on wall time: the host lets only so many joins wait at once, and the others'
// connection retries run on wall time, which unpaced steps would outrun.
//
//     bench_net_replication [clients, default 20] [seconds, default 20]
#include <cstdio>
#include <cstdlib>

#include "bench/BenchGame.h"

int main(int argc, char** argv) {
    const int32 NumClients = argc > 1 ? std::atoi(argv[1]) : 20;
    const double Seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    constexpr double IpUdpHeaderBytes = 28.0;
    FBenchGame Game(true, "-JIMap=0");
    if (!Game.IsHostUp() || !Game.AddClients(NumClients) ||
        !Game.StepUntil([&] { return Game.ClientPenguins().Num() == NumClients; }, 30.0, true)) {
        std::printf("net_replication: the clients did not join\n");
        return 1;
    }
    Game.PutClientsOnPads();
    if (!Game.StepUntil([&] { return Game.IsPlaying(); }, 90.0)) {
        std::printf("net_replication: no match started\n");
        return 1;
    }
    for (int32 F = 0; F < 60; ++F) {
        Game.DriveClients();
        Game.Step();
    }

    UNetDriver* Host = Game.HostDriver();
    const FNetCounters Start = Host->GetTotalCounters();
    const uint64 UdpStart = Host->GetUdpBytesSent(), DatagramsStart = Host->GetUdpDatagramsSent();
    const int32 Frames = static_cast<int32>(Seconds * 60.0);
    double InPlay = 0, Moving = 0;
    for (int32 F = 0; F < Frames && Game.IsPlaying(); ++F) {
        Game.DriveClients();
        Game.Step();
        for (AJIPenguin* P : TActorRange<AJIPenguin>(Game.HostWorld())) {
            InPlay += P->bInMatch ? 1 : 0;
            Moving += P->bInMatch && !P->bFrozen ? 1 : 0;
        }
    }
    const double Measured = Seconds;
    const FNetCounters End = Host->GetTotalCounters();
    const double PerClient = 1.0 / (NumClients * Measured);
    const double Game_ = double(End.BytesOut - Start.BytesOut) * PerClient;
    const double Udp = double(Host->GetUdpBytesSent() - UdpStart) * PerClient;
    const double Datagrams = double(Host->GetUdpDatagramsSent() - DatagramsStart) * PerClient;
    std::printf(
        "net_replication: \"Frozen Field\", %d clients in the match, %.0f s at 60 Hz; on average %.1f "
        "penguins in play, %.1f of them not frozen\n",
        NumClients, Measured, InPlay / Frames, Moving / Frames);
    std::printf(
        "  downstream per client: %.0f B/s of game messages, %.0f B/s of UDP payload, %.0f B/s with IP "
        "and UDP headers (%.1f datagrams/s)\n",
        Game_, Udp, Udp + Datagrams * IpUdpHeaderBytes, Datagrams);
    std::printf("  upstream per client:   %.0f B/s of game messages in %.1f packets/s\n",
                double(End.BytesIn - Start.BytesIn) * PerClient,
                double(End.PacketsIn - Start.PacketsIn) * PerClient);
    return 0;
}
