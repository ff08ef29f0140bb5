// The listening transport's limits on joins that have not been welcomed yet, and its peer timeouts.
// Senders are raw ENet hosts bound to addresses of 127.0.0.0/8, so one test plays many machines.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/PlatformTime.h"
#include "engine/net/NetProtocol.h"
#include "engine/net/NetTransport.h"

namespace {

// One raw ENet client host bound to 127.0.0.<Last>.
struct FSender {
    ENetHost* Host = nullptr;
    ENetPeer* Peer = nullptr;
    FSender(uint8 Last, uint16 ServerPort) {
        ENetAddress Local;
        Local.host = ENET_HOST_TO_NET_32(0x7f000000u | Last);
        Local.port = 0;
        Host = enet_host_create(&Local, 1, 1, 0, 0);
        ENetAddress Server;
        enet_address_set_host_ip(&Server, "127.0.0.1");
        Server.port = ServerPort;
        if (Host) Peer = enet_host_connect(Host, &Server, 1, 0);
    }
    ~FSender() {
        if (Host) enet_host_destroy(Host);
    }
    // Sends the connect and never answers again: a one-way connect.
    void SendOnce() { enet_host_flush(Host); }
    // Services the host; true while connected.
    bool Service() {
        ENetEvent E;
        while (enet_host_service(Host, &E, 0) > 0)
            if (E.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(E.packet);
        return Peer->state == ENET_PEER_STATE_CONNECTED;
    }
};

class FNetAdmission : public ::testing::Test {
protected:
    void SetUp() override {
        FPlatformTime::SetManualSeconds(1000.0);
        FString Error;
        ASSERT_TRUE(Server.Listen("127.0.0.1", 0, 64, 1 << 16, Limits, Error)) << *Error;
    }
    void TearDown() override { FPlatformTime::ClearManualSeconds(); }

    // Polls the server (admitting nobody) and runs Extra, up to Seconds of real time or until Done.
    bool PumpUntil(const std::function<bool()>& Done, double Seconds = 2.0,
                   const std::function<void()>& Extra = {}) {
        const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
        while (std::chrono::steady_clock::now() < End) {
            FNetTransportEvent E;
            while (Server.Poll(E)) Events.Add(E);
            if (Extra) Extra();
            if (Done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Done();
    }
    int32 CountEvents(FNetTransportEvent::EType Type) const {
        int32 N = 0;
        for (const FNetTransportEvent& E : Events) N += E.Type == Type;
        return N;
    }

    FNetAdmissionLimits Limits;
    FNetTransport Server;
    TArray<FNetTransportEvent> Events;
};

}  // namespace

TEST(FNetDatagram, OnlyAWholeConnectToNoPeerCountsAsAConnect) {
    // The first datagram of a real connect, caught by a plain UDP socket.
    ENetAddress Any;
    Any.host = ENET_HOST_TO_NET_32(0x7f000001u);
    Any.port = 0;
    ENetSocket Catcher = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ASSERT_EQ(enet_socket_bind(Catcher, &Any), 0);
    ENetAddress Bound;
    enet_socket_get_address(Catcher, &Bound);
    FSender Sender(1, Bound.port);
    Sender.SendOnce();
    uint8 Bytes[2048];
    ENetBuffer Buffer;
    Buffer.data = Bytes;
    Buffer.dataLength = sizeof(Bytes);
    ENetAddress From;
    enet_uint32 Wait = ENET_SOCKET_WAIT_RECEIVE;
    ASSERT_EQ(enet_socket_wait(Catcher, &Wait, 1000), 0);
    const int Size = enet_socket_receive(Catcher, &From, &Buffer, 1);
    enet_socket_destroy(Catcher);
    ASSERT_GT(Size, 8);
    const TArray<uint8> Connect(Bytes, Bytes + Size);
    EXPECT_EQ(ClassifyDatagram(Connect.data(), Connect.size()), ENetDatagramKind::Connect);

    struct FCase {
        const char* What;
        std::function<void(TArray<uint8>&)> Change;
    };
    const FCase Cases[] = {
        {"cut short", [](TArray<uint8>& D) { D.resize(D.size() - 1); }},
        {"only a header", [](TArray<uint8>& D) { D.resize(2); }},
        {"empty", [](TArray<uint8>& D) { D.clear(); }},
        {"to a peer",
         [](TArray<uint8>& D) {
             D[0] &= 0xF0;
             D[1] = 3;
         }},
        {"compressed", [](TArray<uint8>& D) { D[0] |= 0x40; }},
        {"another command", [](TArray<uint8>& D) { D[4] = (D[4] & 0xF0) | ENET_PROTOCOL_COMMAND_PING; }},
        {"no channels", [](TArray<uint8>& D) { std::fill(D.begin() + 20, D.begin() + 24, 0); }},
    };
    for (const FCase& C : Cases) {
        TArray<uint8> D = Connect;
        C.Change(D);
        EXPECT_EQ(ClassifyDatagram(D.data(), D.size()), ENetDatagramKind::Other) << C.What;
    }
}

TEST_F(FNetAdmission, OneWayFloodHoldsAFewSlotsBrieflyAndARealClientStillGetsIn) {
    // About 70 connects from as many (forged) addresses that never answer ENet's verify.
    TArray<std::unique_ptr<FSender>> Flood;
    for (uint8 Last = 2; Last < 72; ++Last) Flood.Add(std::make_unique<FSender>(Last, Server.GetLocalPort()));
    for (auto& S : Flood) S->SendOnce();
    int32 MostPending = 0;
    PumpUntil(
        [&] {
            MostPending = std::max(MostPending, Server.GetPendingCount());
            return false;
        },
        0.3);
    EXPECT_EQ(MostPending, Limits.MaxPending);
    EXPECT_GE(Server.GetRefusedConnects(), 70u - uint64(Limits.MaxPending));

    // A real client right after: the flood's oldest make room once they have waited a second.
    FPlatformTime::AdvanceManualSeconds(Limits.EvictAfterSeconds);
    FSender Player(1, Server.GetLocalPort());
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(FNetTransportEvent::Connect) == 1; }, 3.0,
                          [&] { Player.Service(); }));
    EXPECT_LE(Server.GetPendingCount(), Limits.MaxPending);
    // The flood's peers were never announced to the owner.
    EXPECT_EQ(CountEvents(FNetTransportEvent::Disconnect), 0);

    // Unanswered handshakes are gone after the handshake timeout; the player stays.
    FPlatformTime::AdvanceManualSeconds(Limits.HandshakeTimeoutSeconds);
    PumpUntil([] { return false; }, 0.3, [&] { Player.Service(); });
    EXPECT_EQ(Server.GetPendingCount(), 1);
    EXPECT_TRUE(Player.Service());
}

TEST_F(FNetAdmission, AnAddressHoldsAFewPendingSlotsExceptARelayGateway) {
    TArray<std::unique_ptr<FSender>> Greedy;
    for (int32 I = 0; I < 10; ++I) Greedy.Add(std::make_unique<FSender>(2, Server.GetLocalPort()));
    auto ServiceAll = [&] {
        for (auto& S : Greedy) S->Service();
    };
    PumpUntil([&] { return CountEvents(FNetTransportEvent::Connect) == Limits.MaxPendingPerAddress; }, 2.0,
              ServiceAll);
    PumpUntil([] { return false; }, 0.5, ServiceAll);
    EXPECT_EQ(CountEvents(FNetTransportEvent::Connect), Limits.MaxPendingPerAddress);
    EXPECT_EQ(Server.GetPendingCount(), Limits.MaxPendingPerAddress);

    // Another address still gets in; so do more than the limit from the gateway's address.
    TArray<std::unique_ptr<FSender>> Relayed;
    for (int32 I = 0; I < Limits.MaxPendingPerAddress + 2; ++I)
        Relayed.Add(std::make_unique<FSender>(1, Server.GetLocalPort()));
    FSender Other(3, Server.GetLocalPort());
    const int32 Expected = Limits.MaxPendingPerAddress + Relayed.Num() + 1;
    EXPECT_TRUE(PumpUntil([&] { return CountEvents(FNetTransportEvent::Connect) == Expected; }, 3.0,
                          [&] {
                              ServiceAll();
                              Other.Service();
                              for (auto& S : Relayed) S->Service();
                          }));

    // Admitted peers no longer count against their address.
    for (const FNetTransportEvent& E : Events)
        if (E.Type == FNetTransportEvent::Connect && Server.DescribePeer(E.Peer).StartsWith("127.0.0.2:"))
            Server.Admit(E.Peer);
    EXPECT_TRUE(
        PumpUntil([&] { return CountEvents(FNetTransportEvent::Connect) == Expected + 4; }, 3.0, ServiceAll));
}

TEST_F(FNetAdmission, ARejectedEndpointStaysOutForAWhile) {
    FSender Silent(2, Server.GetLocalPort());
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(FNetTransportEvent::Connect) == 1; }, 2.0,
                          [&] { Silent.Service(); }));
    const FNetPeerId Id = Events[0].Peer;
    Server.Reject(Id, uint32(ENetCloseCode::HelloTimeout));
    EXPECT_EQ(Server.GetPendingCount(), 0);
    // It is told once, and its next try from the same endpoint is ignored.
    ASSERT_TRUE(PumpUntil(
        [&] { return !Silent.Service() && Silent.Peer->state == ENET_PEER_STATE_DISCONNECTED; }, 2.0));
    ENetAddress Server127;
    enet_address_set_host_ip(&Server127, "127.0.0.1");
    Server127.port = Server.GetLocalPort();
    Silent.Peer = enet_host_connect(Silent.Host, &Server127, 1, 0);
    PumpUntil([] { return false; }, 0.7, [&] { Silent.Service(); });
    EXPECT_EQ(CountEvents(FNetTransportEvent::Connect), 1);
    EXPECT_GT(Server.GetRefusedConnects(), 0u);

    // After the ban it may try again.
    FPlatformTime::AdvanceManualSeconds(Limits.RetryBanSeconds + 1.0);
    EXPECT_TRUE(PumpUntil([&] { return CountEvents(FNetTransportEvent::Connect) == 2; }, 4.0,
                          [&] { Silent.Service(); }));
}

TEST_F(FNetAdmission, WhenAllPendingSlotsAreTakenTheLongestWaitingMakesRoomAndIsTold) {
    TArray<std::unique_ptr<FSender>> Waiting;
    for (int32 I = 0; I < Limits.MaxPending; ++I)
        Waiting.Add(std::make_unique<FSender>(static_cast<uint8>(10 + I), Server.GetLocalPort()));
    auto ServiceAll = [&] {
        for (auto& S : Waiting) S->Service();
    };
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(FNetTransportEvent::Connect) == Limits.MaxPending; }, 3.0,
                          ServiceAll));
    // Too young to give way: the newcomer is ignored for now.
    FSender Newcomer(5, Server.GetLocalPort());
    PumpUntil([] { return false; }, 0.3,
              [&] {
                  ServiceAll();
                  Newcomer.Service();
              });
    EXPECT_EQ(CountEvents(FNetTransportEvent::Connect), Limits.MaxPending);
    FPlatformTime::AdvanceManualSeconds(Limits.EvictAfterSeconds);
    ASSERT_TRUE(PumpUntil([&] { return Newcomer.Service(); }, 4.0, ServiceAll));
    // The owner hears of the one that made room; that peer was told it was refused.
    EXPECT_EQ(CountEvents(FNetTransportEvent::Disconnect), 1);
    EXPECT_EQ(Server.GetPendingCount(), Limits.MaxPending);
}

TEST(FNetPeerTimeout, APeerThatFallsSilentIsDroppedWithinAFewSeconds) {
    FNetTransport Server;
    FString Error;
    ASSERT_TRUE(Server.Listen("127.0.0.1", 0, 8, 1 << 16, FNetAdmissionLimits(), Error));
    FSender Client(1, Server.GetLocalPort());
    FNetTransportEvent E;
    const auto Start = std::chrono::steady_clock::now();
    FNetPeerId Id;
    while (!Id.IsValid() && std::chrono::steady_clock::now() - Start < std::chrono::seconds(2)) {
        while (Server.Poll(E))
            if (E.Type == FNetTransportEvent::Connect) Id = E.Peer;
        Client.Service();
    }
    ASSERT_TRUE(Id.IsValid());
    Server.Admit(Id);
    // The client stops answering; the server keeps sending.
    const auto SilentFrom = std::chrono::steady_clock::now();
    double DroppedAfter = -1.0;
    const TArray<uint8> Payload(64, 7);
    while (DroppedAfter < 0.0 && std::chrono::steady_clock::now() - SilentFrom < std::chrono::seconds(15)) {
        Server.Send(Id, Payload);
        while (Server.Poll(E))
            if (E.Type == FNetTransportEvent::Disconnect)
                DroppedAfter =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - SilentFrom).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(DroppedAfter, NetPeerTimeoutMinSeconds - 0.5);
    EXPECT_LE(DroppedAfter, NetPeerTimeoutSeconds + 1.5);
}
