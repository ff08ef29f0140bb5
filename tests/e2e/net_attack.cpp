// Misbehaving ENet peers against a host, for the end-to-end attack tests. Loopback owns all of
// 127.0.0.0/8, so one process stands for many machines, or for forged sender addresses.
//
//   net_attack oneway  PORT COUNT EVERY SECONDS FIRST_SOURCE
//       COUNT connects from COUNT consecutive addresses that never answer the host, sent again
//       (by new senders) every EVERY seconds for SECONDS.
//   net_attack nohello PORT COUNT SECONDS SOURCE
//       COUNT peers from one address that finish ENet's handshake but never say hello, each
//       connecting again at once whenever it is dropped.
//
// Prints one line per second: "t=<s> connected=<peers connected now> connects=<attempts so far>
// dropped=<drops so far> bytes=<UDP bytes sent so far>".
#include <arpa/inet.h>
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using FClock = std::chrono::steady_clock;

struct FPeer {
    ENetHost* Host = nullptr;
    ENetPeer* Peer = nullptr;
    ~FPeer() {
        if (Host) enet_host_destroy(Host);
    }
};

ENetAddress Loopback(uint16_t Port) {
    ENetAddress A;
    enet_address_set_host_ip(&A, "127.0.0.1");
    A.port = Port;
    return A;
}

// Senders bind ports below the system's range for ephemeral ports, from Port upwards, so that
// hundreds of them never take a port that another test has just found free (a host that binds
// every address on it would then fail).
std::unique_ptr<FPeer> Open(uint32_t SourceHostOrder, uint16_t& Port) {
    auto P = std::make_unique<FPeer>();
    ENetAddress Local;
    Local.host = htonl(SourceHostOrder);
    for (int Try = 0; Try < 2000 && !P->Host; ++Try) {
        Local.port = Port++;
        P->Host = enet_host_create(&Local, 1, 1, 0, 0);
    }
    return P;
}

constexpr uint16_t OneWayPorts = 21000;
constexpr uint16_t NoHelloPorts = 23000;

uint32_t ParseSource(const char* Text) {
    in_addr A;
    if (inet_pton(AF_INET, Text, &A) != 1) {
        std::fprintf(stderr, "not an IPv4 address: %s\n", Text);
        std::exit(2);
    }
    return ntohl(A.s_addr);
}

uint64_t SentBytes(const std::vector<std::unique_ptr<FPeer>>& Peers) {
    uint64_t Total = 0;
    for (const auto& P : Peers)
        if (P->Host) Total += P->Host->totalSentData;
    return Total;
}

int OneWay(uint16_t Port, int Count, double Every, double Seconds, uint32_t First) {
    const ENetAddress Server = Loopback(Port);
    std::vector<std::unique_ptr<FPeer>> Peers;
    uint64_t Bytes = 0, Connects = 0;
    const auto Start = FClock::now();
    auto NextRound = Start;
    auto NextReport = Start;
    while (FClock::now() - Start < std::chrono::duration<double>(Seconds)) {
        if (FClock::now() >= NextRound) {
            Bytes += SentBytes(Peers);
            Peers.clear();
            for (int I = 0; I < Count; ++I) {
                uint16_t LocalPort = OneWayPorts;  // each sender has an address of its own
                auto P = Open(First + static_cast<uint32_t>(I), LocalPort);
                if (!P->Host) continue;
                P->Peer = enet_host_connect(P->Host, &Server, 1, 0);
                enet_host_flush(P->Host);  // one datagram, and never a word more
                ++Connects;
                Peers.push_back(std::move(P));
            }
            NextRound += std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(Every));
        }
        if (FClock::now() >= NextReport) {
            std::printf("t=%.0f connected=0 connects=%llu dropped=0 bytes=%llu\n",
                        std::chrono::duration<double>(FClock::now() - Start).count(),
                        static_cast<unsigned long long>(Connects),
                        static_cast<unsigned long long>(Bytes + SentBytes(Peers)));
            std::fflush(stdout);
            NextReport += std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

int NoHello(uint16_t Port, int Count, double Seconds, uint32_t Source) {
    const ENetAddress Server = Loopback(Port);
    std::vector<std::unique_ptr<FPeer>> Peers;
    uint64_t Connects = 0, Dropped = 0;
    uint16_t LocalPort = NoHelloPorts;
    for (int I = 0; I < Count; ++I) {
        Peers.push_back(Open(Source, LocalPort));
        if (!Peers.back()->Host) continue;
        Peers.back()->Peer = enet_host_connect(Peers.back()->Host, &Server, 1, 0);
        ++Connects;
    }
    const auto Start = FClock::now();
    auto NextReport = Start;
    while (FClock::now() - Start < std::chrono::duration<double>(Seconds)) {
        int Connected = 0;
        for (auto& P : Peers) {
            if (!P->Host) continue;
            ENetEvent E;
            while (enet_host_service(P->Host, &E, 0) > 0) {
                if (E.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(E.packet);
                if (E.type == ENET_EVENT_TYPE_DISCONNECT) {
                    ++Dropped;
                    // Straight back, from the same socket.
                    P->Peer = enet_host_connect(P->Host, &Server, 1, 0);
                    ++Connects;
                }
            }
            if (P->Peer && P->Peer->state == ENET_PEER_STATE_CONNECTED) ++Connected;
        }
        if (FClock::now() >= NextReport) {
            std::printf("t=%.0f connected=%d connects=%llu dropped=%llu bytes=%llu\n",
                        std::chrono::duration<double>(FClock::now() - Start).count(), Connected,
                        static_cast<unsigned long long>(Connects), static_cast<unsigned long long>(Dropped),
                        static_cast<unsigned long long>(SentBytes(Peers)));
            std::fflush(stdout);
            NextReport += std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (enet_initialize() != 0) return 1;
    std::atexit(enet_deinitialize);
    const std::string Mode = argc > 1 ? argv[1] : "";
    if (Mode == "oneway" && argc == 7)
        return OneWay(static_cast<uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]), std::atof(argv[4]),
                      std::atof(argv[5]), ParseSource(argv[6]));
    if (Mode == "nohello" && argc == 6)
        return NoHello(static_cast<uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]), std::atof(argv[4]),
                       ParseSource(argv[5]));
    std::fprintf(stderr,
                 "usage: net_attack oneway PORT COUNT EVERY SECONDS FIRST_SOURCE\n"
                 "       net_attack nohello PORT COUNT SECONDS SOURCE\n");
    return 2;
}
