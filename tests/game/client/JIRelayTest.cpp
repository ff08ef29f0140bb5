/*
 * Runs the real relay between a loopback UDP socket, which plays the game's network driver, and a
 * websocket server inside the test. A datagram sent to the relay's LocalPort leaves as one binary
 * message, and a binary message comes back as one datagram to the first local sender. The relay
 * reads UDP on its own thread, but websocket events wait in a queue until the test pumps them, so
 * waiting is done through PumpUntil. Traffic passes after a fixed order: start the relay, accept
 * on the server, then wait for bConnected.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/Socket.h"
#include "game/client/JIRelay.h"
#include "tests/engine/net/PumpWebSocketEvents.h"
#include "tests/engine/net/WebSocketTestServer.h"

namespace {

// The engine's client side of the relay: a UDP socket on loopback.
struct FUdpClient {
    FUdpClient() {
        Socket = ISocketSubsystem::Get()->CreateSocket("client");
        FInternetAddr Local;
        Local.SetLoopbackAddress();
        Socket->Bind(Local);
        // Without this RecvFrom would block, and Receive could not pump the events that make the
        // relay send the awaited datagram.
        Socket->SetNonBlocking();
    }
    ~FUdpClient() { ISocketSubsystem::Get()->DestroySocket(Socket); }
    void SendTo(int32 Port, const std::string& Data) {
        FInternetAddr To;
        To.SetLoopbackAddress();
        To.SetPort(Port);
        int32 Sent = 0;
        Socket->SendTo(reinterpret_cast<const uint8*>(Data.data()), static_cast<int32>(Data.size()), Sent,
                       To);
    }
    // Pumps game-thread events while waiting for one datagram.
    bool Receive(std::string& Out, double Seconds = 5) {
        // Larger than any UDP payload, so a datagram is never cut short and a wrong length shows
        // up in the comparison.
        uint8 Buffer[65536];
        int32 Read = 0;
        FInternetAddr From;
        const bool bGot =
            PumpUntil([&] { return Socket->RecvFrom(Buffer, sizeof(Buffer), Read, From); }, Seconds);
        // Empties Out after a timeout, so a caller that reuses the string does not see the
        // previous datagram.
        Out.assign(reinterpret_cast<char*>(Buffer), bGot ? Read : 0);
        return bGot;
    }
    FSocket* Socket;
};

// A started relay, its test server and a connected websocket.
struct FRelayFixture {
    FRelayFixture() {
        Relay = std::make_shared<FJIRelay>();
        // EXPECT is needed here, since the ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(Relay->Start(FString(Server.Url())));
        EXPECT_GT(Relay->LocalPort, 0);
    }
    void Connect() {
        // Accept has to come first: the handshake needs the server's answer before a connected
        // event can be pumped.
        ASSERT_TRUE(Server.Accept());
        ASSERT_TRUE(PumpUntil([&] { return Relay->bConnected.load() != 0; }));
    }
    // Declared before the relay, so it exists when the constructor asks for its URL and is
    // destroyed after the relay.
    FTestWebSocketServer Server;
    std::shared_ptr<FJIRelay> Relay;
};

}  // namespace

TEST(FJIRelay, FirstDatagramSetsThePeerAndIsDroppedBeforeTheConnection) {
    FRelayFixture F;
    FUdpClient Client;
    Client.SendTo(F.Relay->LocalPort, "early");
    // Give the relay thread time to read it while the websocket is still connecting.
    ASSERT_TRUE(PumpUntil([&] {
        // Peer is written on the relay's thread, so it is read under the relay's lock.
        std::lock_guard<std::mutex> Guard(F.Relay->Lock);
        return F.Relay->Peer != nullptr;
    }));
    F.Connect();
    // A message from the server reaches the remembered peer although it has not sent since.
    ASSERT_TRUE(F.Server.SendBinary("welcome"));
    std::string Got;
    ASSERT_TRUE(Client.Receive(Got));
    EXPECT_EQ(Got, "welcome");
    Client.SendTo(F.Relay->LocalPort, "hello");
    std::string Message;
    ASSERT_TRUE(F.Server.ReadMessage(Message));
    EXPECT_EQ(Message, "hello");  // "early" never reached the server
}

TEST(FJIRelay, AnswersOnlyTheFirstLocalSender) {
    FRelayFixture F;
    F.Connect();
    FUdpClient First, Other;
    First.SendTo(F.Relay->LocalPort, "one");
    std::string Message;
    ASSERT_TRUE(F.Server.ReadMessage(Message));
    EXPECT_EQ(Message, "one");
    Other.SendTo(F.Relay->LocalPort, "intruder");
    First.SendTo(F.Relay->LocalPort, "two");
    ASSERT_TRUE(F.Server.ReadMessage(Message));
    // Reading "two" as the very next message proves that "intruder" was dropped, since it was sent
    // before.
    EXPECT_EQ(Message, "two");
    F.Server.SendBinary("back");
    std::string Got;
    ASSERT_TRUE(First.Receive(Got));
    EXPECT_EQ(Got, "back");
    EXPECT_FALSE(Other.Receive(Got, 0.1));
}

TEST(FJIRelay, FragmentsBecomeOneDatagramAfterTheLast) {
    FRelayFixture F;
    F.Connect();
    FUdpClient Client;
    // The relay learns where to send from this first datagram; without it the assembled message
    // would have no receiver.
    Client.SendTo(F.Relay->LocalPort, "x");
    std::string Message;
    ASSERT_TRUE(F.Server.ReadMessage(Message));

    // Opcode 2 starts a binary message and 0 continues it; the flag marks the last fragment.
    ASSERT_TRUE(F.Server.SendFrame(2, false, "part1-"));
    ASSERT_TRUE(F.Server.SendFrame(0, false, "part2-"));
    std::string Got;
    EXPECT_FALSE(Client.Receive(Got, 0.2));  // nothing before the last fragment
    ASSERT_TRUE(F.Server.SendFrame(0, true, "part3"));
    ASSERT_TRUE(Client.Receive(Got));
    EXPECT_EQ(Got, "part1-part2-part3");
}

TEST(FJIRelay, CarriesEverySizeUpToTheLargestDatagramAndDropsLarger) {
    FRelayFixture F;
    F.Connect();
    FUdpClient Client;
    for (const int32 Size : {1, 1400, 65000, MaxUdpDatagramSize}) {
        SCOPED_TRACE(Size);
        std::string Data(static_cast<size_t>(Size), '\0');
        // Makes each byte depend on its place and on the size, so shifted, cut or left-over data
        // is noticed. For 1400 the first bytes are 120 and 151, as 1400 modulo 256 is 120.
        for (int32 I = 0; I < Size; ++I) Data[I] = static_cast<char>(I * 31 + Size);
        Client.SendTo(F.Relay->LocalPort, Data);
        std::string Message;
        ASSERT_TRUE(F.Server.ReadMessage(Message));
        EXPECT_EQ(Message, Data);
        ASSERT_TRUE(F.Server.SendBinary(Data));
        std::string Got;
        ASSERT_TRUE(Client.Receive(Got));
        EXPECT_EQ(Got, Data);
    }
    // Larger than one datagram, whole or assembled from fragments: dropped; the next one passes.
    F.Server.SendBinary(std::string(MaxUdpDatagramSize + 1, 'a'));
    // Each fragment would fit into a datagram, but together they make 80000 bytes, so the limit
    // has to be applied to the sum.
    F.Server.SendFrame(2, false, std::string(40000, 'b'));
    F.Server.SendFrame(0, true, std::string(40000, 'c'));
    F.Server.SendBinary("after");
    std::string Got;
    ASSERT_TRUE(Client.Receive(Got));
    EXPECT_EQ(Got, "after");
    EXPECT_EQ(F.Relay->bFailed.load(), 0);
}

TEST(FJIRelay, CloseAndErrorTexts) {
    {
        FRelayFixture F;
        F.Connect();
        F.Server.SendClose(4000, "server going down");
        ASSERT_TRUE(PumpUntil([&] { return F.Relay->bFailed.load() != 0; }));
        EXPECT_EQ(F.Relay->Error, "closed (4000) server going down");
        EXPECT_EQ(F.Relay->bConnected.load(), 0);
    }
    {
        FRelayFixture F;
        F.Connect();
        // Ends the connection without a close frame. Code 1006 stands for just that and is never
        // sent by a peer; the text after it is left open.
        F.Server.Drop();
        ASSERT_TRUE(PumpUntil([&] { return F.Relay->bFailed.load() != 0; }));
        EXPECT_TRUE(F.Relay->Error.StartsWith("closed (1006) ")) << *F.Relay->Error;
    }
    {
        FString Url;
        {
            FTestWebSocketServer Gone;
            // The URL outlives its server, which is destroyed at the end of this block, so nothing
            // listens there any more. Start still returns true, because the refusal arrives later
            // as an event.
            Url = FString(Gone.Url());
        }
        auto Relay = std::make_shared<FJIRelay>();
        EXPECT_TRUE(Relay->Start(Url));
        ASSERT_TRUE(PumpUntil([&] { return Relay->bFailed.load() != 0; }));
        EXPECT_FALSE(Relay->Error.IsEmpty());
        EXPECT_FALSE(Relay->Error.StartsWith("closed"));
    }
}

TEST(FJIRelay, ShutdownClosesWithNormalCodeOnceAndCanRepeat) {
    FRelayFixture F;
    F.Connect();
    F.Relay->Shutdown();
    EXPECT_EQ(F.Relay->Socket, nullptr);
    EXPECT_EQ(F.Relay->WebSocket, nullptr);
    EXPECT_EQ(F.Relay->bConnected.load(), 0);
    std::string CloseFrame;
    unsigned char Opcode = 0;
    // Returns false for a close frame but still hands over its payload and opcode 8.
    EXPECT_FALSE(F.Server.ReadMessage(CloseFrame, 5, &Opcode));
    ASSERT_EQ(Opcode, 8);
    ASSERT_GE(CloseFrame.size(), 2u);
    // A close payload begins with the code, high byte first: 3 * 256 + 232 = 1000.
    EXPECT_EQ((static_cast<unsigned char>(CloseFrame[0]) << 8) | static_cast<unsigned char>(CloseFrame[1]),
              1000);
    F.Relay->Shutdown();
    EXPECT_EQ(F.Relay->bFailed.load(), 0);
}

TEST(FJIRelay, ShutdownAfterTheServerClosedKeepsTheFailure) {
    FRelayFixture F;
    F.Connect();
    F.Server.SendClose(1001, "bye");
    ASSERT_TRUE(PumpUntil([&] { return F.Relay->bFailed.load() != 0; }));
    // Neither call may clear bFailed or Error, so the owner can shut the relay down first and read
    // the reason afterwards.
    F.Relay->Shutdown();
    F.Relay->Shutdown();
    EXPECT_EQ(F.Relay->bFailed.load(), 1);
    EXPECT_EQ(F.Relay->Error, "closed (1001) bye");
}

TEST(FJIRelay, EventsAfterDestructionAreIgnored) {
    FTestWebSocketServer Server;
    std::weak_ptr<FJIRelay> Weak;
    {
        auto Relay = std::make_shared<FJIRelay>();
        Weak = Relay;
        Relay->Start(FString(Server.Url()));
        ASSERT_TRUE(Server.Accept());
        // Sleeps instead of pumping, so the events are still queued when the relay is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // events queue up unpumped
        Server.SendBinary("late");
    }
    // Also shows that queued events hold no owning pointer, which would have kept the relay alive.
    EXPECT_TRUE(Weak.expired());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FWebSocketsModule::Get().PumpEvents();  // must not touch the destroyed relay
}
