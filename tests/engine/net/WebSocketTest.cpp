/*
 * Runs the websocket client against small servers on loopback and checks the events it reports:
 * connection, messages, closing, errors, and silence after release. A test attaches its handlers,
 * calls Connect, plays the server's part with blocking calls, and then pumps the module until the
 * expected event has been counted. Handlers run inside the pump on the test's own thread, so their
 * counters need no lock. One test changes the process environment to choose which certificate is
 * trusted, and the last checks URL parsing without a connection.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/net/WebSocket.h"
#include "tests/engine/core/TempDir.h"
#include "tests/engine/net/PumpWebSocketEvents.h"
#include "tests/engine/net/TlsTestServer.h"
#include "tests/engine/net/WebSocketTestServer.h"

namespace {

// Records every event of one websocket as the game thread sees it.
struct FRecorder {
    // Create the recorder before Connect so that it misses no event. The handlers capture this, so
    // the recorder must stay alive at the same address while events are pumped.
    explicit FRecorder(const std::shared_ptr<IWebSocket>& Socket) {
        Socket->OnConnected().Add([this] { ++Connected; });
        Socket->OnConnectionError().Add([this](const FString& Text) { Errors.Add(Text); });
        Socket->OnClosed().Add([this](int32 Code, const FString& Reason, bool bClean) {
            ClosedCode = Code;
            ClosedReason = Reason;
            ++Closed;
        });
        // A message may come in several pieces. They collect in Current until bLast, so "ab", "cd"
        // and "ef" end as the single entry "abcdef" in Messages, however the client cuts them.
        Socket->OnBinaryMessage().Add([this](const void* Data, size_t Size, bool bLast) {
            Current.append(static_cast<const char*>(Data), Size);
            ++Pieces;
            if (bLast) {
                Messages.Add(Current);
                Current.clear();
            }
        });
    }
    int32 Connected = 0;
    int32 Closed = 0;
    int32 ClosedCode = 0;
    FString ClosedReason;
    TArray<FString> Errors;
    TArray<std::string> Messages;
    std::string Current;
    int32 Pieces = 0;
};

}  // namespace

TEST(FWebSocket, ConnectsExchangesBinaryAndAssemblesFragments) {
    FTestWebSocketServer Server;
    auto Socket = FWebSocketsModule::Get().CreateWebSocket(FString(Server.Url("/relay")));
    FRecorder Events(Socket);
    Socket->Connect();
    // Accept blocks this thread until the upgrade request has arrived, so Connect has to return
    // before the connection is made. OnConnected is seen only once the events are pumped.
    ASSERT_TRUE(Server.Accept());
    EXPECT_EQ(Server.RequestPath(), "/relay");
    ASSERT_TRUE(PumpUntil([&] { return Events.Connected == 1; }));
    EXPECT_TRUE(Socket->IsConnected());

    // Send is safe from another thread.
    std::thread Sender([&] { Socket->Send("ping", 4, true); });
    Sender.join();
    std::string Got;
    unsigned char Opcode = 0;
    ASSERT_TRUE(Server.ReadMessage(Got, 5, &Opcode));
    EXPECT_EQ(Got, "ping");
    EXPECT_EQ(Opcode, 2);  // binary

    // One message in three frames: opcode 2 starts it, opcode 0 continues it, and only the last
    // has the final bit set.
    ASSERT_TRUE(Server.SendFrame(2, false, "ab"));
    ASSERT_TRUE(Server.SendFrame(0, false, "cd"));
    ASSERT_TRUE(Server.SendFrame(0, true, "ef"));
    ASSERT_TRUE(PumpUntil([&] { return Events.Messages.Num() == 1; }));
    EXPECT_EQ(Events.Messages[0], "abcdef");
    // The number of pieces is left open; only the joined text is fixed.
    EXPECT_GE(Events.Pieces, 1);

    // Text messages are not for this client; the next binary one still arrives.
    ASSERT_TRUE(Server.SendFrame(1, true, "text"));
    // 70000 bytes do not fit a 16-bit length, so this frame uses the 64-bit form. A count of two
    // messages afterwards also shows that the text frame added none.
    ASSERT_TRUE(Server.SendBinary(std::string(70000, 'x')));
    ASSERT_TRUE(PumpUntil([&] { return Events.Messages.Num() == 2; }));
    EXPECT_EQ(Events.Messages[1], std::string(70000, 'x'));
    EXPECT_EQ(Events.Closed, 0);
}

TEST(FWebSocket, ReportsServerCloseDropAndClientClose) {
    struct FCase {
        const char* Name;
        int Action;  // 0 close frame from the server, 1 dropped connection, 2 client closes
        int32 Code;
    };
    // A dropped connection carries no code of its own; 1006 is the code the websocket standard
    // reserves for reporting an end without a close frame.
    for (const FCase& Case :
         {FCase{"server close", 0, 4001}, FCase{"dropped", 1, 1006}, FCase{"client close", 2, 1000}}) {
        SCOPED_TRACE(Case.Name);
        FTestWebSocketServer Server;
        auto Socket = FWebSocketsModule::Get().CreateWebSocket(FString(Server.Url()));
        FRecorder Events(Socket);
        Socket->Connect();
        ASSERT_TRUE(Server.Accept());
        ASSERT_TRUE(PumpUntil([&] { return Events.Connected == 1; }));
        if (Case.Action == 0) {
            // Blocks until the client has answered the close frame, and nothing pumps events
            // meanwhile. The line break in the reason must reach the handler unchanged.
            Server.SendClose(4001, "going away\r\nnow");
        } else if (Case.Action == 1) {
            Server.Drop();
        } else {
            // ReadMessage returns false for a close frame but leaves its payload in CloseFrame.
            // Sending that payload back completes the closing handshake with the client's own
            // code, and only then is the connection ended.
            Socket->Close(1000, "bye");
            std::string CloseFrame;
            unsigned char Opcode = 0;
            EXPECT_FALSE(Server.ReadMessage(CloseFrame, 5, &Opcode));
            EXPECT_EQ(Opcode, 8);
            Server.SendFrame(8, true, CloseFrame);
            Server.Drop();
        }
        ASSERT_TRUE(PumpUntil([&] { return Events.Closed == 1; }));
        EXPECT_EQ(Events.ClosedCode, Case.Code);
        if (Case.Action == 0) {
            EXPECT_EQ(Events.ClosedReason, "going away\r\nnow");
        } else if (Case.Action == 1) {
            EXPECT_FALSE(Events.ClosedReason.IsEmpty());
        }
        EXPECT_FALSE(Socket->IsConnected());
        // Sends after the end are dropped quietly; no second close is reported.
        Socket->Send("late", 4, true);
        FWebSocketsModule::Get().PumpEvents();
        // The extra pump gives a second close event the chance to show itself before the count is
        // checked.
        EXPECT_EQ(Events.Closed, 1);
        EXPECT_TRUE(Events.Errors.IsEmpty());
    }
}

TEST(FWebSocket, ConnectionErrors) {
    // A port with nothing listening, a bad URL, a server that is not a websocket.
    FString Refused;
    {
        // Borrows a free port from a short-lived server. Its destructor closes the listener at the
        // end of this block, so the URL then points to a port that refuses connections.
        FTestWebSocketServer Gone;
        Refused = FString(Gone.Url());
    }
    // The last two URLs need no server: one has a different scheme and the other has no host. All
    // three failures must arrive as a pumped error event, without a connected or closed event.
    for (const FString& Url : {Refused, FString("http://127.0.0.1/relay"), FString("ws://:80/relay")}) {
        SCOPED_TRACE(*Url);
        auto Socket = FWebSocketsModule::Get().CreateWebSocket(Url);
        FRecorder Events(Socket);
        Socket->Connect();
        ASSERT_TRUE(PumpUntil([&] { return !Events.Errors.IsEmpty(); }));
        EXPECT_EQ(Events.Connected, 0);
        EXPECT_EQ(Events.Closed, 0);
        EXPECT_FALSE(Socket->IsConnected());
    }
}

TEST(FWebSocket, EventsAfterReleaseAreDropped) {
    FTestWebSocketServer Server;
    int32 Calls = 0;
    {
        // The handlers count into Calls, which outlives this block, while the only reference the
        // test holds to the socket ends with it.
        auto Socket = FWebSocketsModule::Get().CreateWebSocket(FString(Server.Url()));
        Socket->OnConnected().Add([&] { ++Calls; });
        Socket->OnClosed().Add([&](int32, const FString&, bool) { ++Calls; });
        Socket->Connect();
        ASSERT_TRUE(Server.Accept());
        // Wait until the upgrade completed on the network thread, without pumping.
        const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Socket->IsConnected() && std::chrono::steady_clock::now() < End)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Proves that the connection was made before the release; otherwise zero calls at the end
        // would show nothing.
        ASSERT_TRUE(Socket->IsConnected());
    }
    Server.Drop();
    // Gives the network thread time to notice the drop, so the pump below runs after both the
    // connect and the drop have happened.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FWebSocketsModule::Get().PumpEvents();
    EXPECT_EQ(Calls, 0);
}

TEST(FWebSocket, RefusedCertificatesNameTheirCause) {
    // In seconds, as the certificate's validity arguments are. Expired was valid from three days
    // ago until two days ago, and Later becomes valid in two days.
    constexpr long Day = 86400;
    const FTestCertificate Good("DNS:localhost,IP:127.0.0.1", -Day, Day);
    const FTestCertificate OtherHost("DNS:other.example", -Day, Day);
    const FTestCertificate Expired("DNS:localhost", -3 * Day, -2 * Day);
    const FTestCertificate Later("DNS:localhost", 2 * Day, 3 * Day);
    struct FCase {
        const char* Name;
        // References, because FTestCertificate cannot be copied. The certificates above must
        // outlive the table.
        const FTestCertificate& Served;
        const FTestCertificate& Trusted;
        const char* Host;
        const char* Cause;  // null: the certificate passes
    };
    // Except in the first row, the served certificate is itself the trusted one, so only its name
    // or its dates can make the check fail.
    const FCase Cases[] = {
        {"signed by nobody this machine trusts", Good, OtherHost, "localhost", "(unknown issuer: "},
        {"made out to another name", OtherHost, OtherHost, "localhost", "(host name mismatch: "},
        {"made out to another address", OtherHost, OtherHost, "127.0.0.1", "(host name mismatch: "},
        {"out of date", Expired, Expired, "localhost", "(expired: "},
        {"not valid yet", Later, Later, "localhost", "(not yet valid: "},
        {"trusted and right", Good, Good, "localhost", nullptr},
    };
    const char* OldTrust = std::getenv("SSL_CERT_FILE");
    // A copy, because the setenv calls below may invalidate the pointer from getenv. Afterwards
    // OldTrust only tells whether the variable was set at all.
    const std::string Saved = OldTrust ? OldTrust : "";
    FTempDir Dir;
    for (const FCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Trust = std::string(Dir / "trusted.pem");
        ASSERT_TRUE(Case.Trusted.WritePem(Trust));
        // The path stays the same while the file's contents change between cases, so the cases
        // rely on the client reading its trust again for each connection.
        setenv("SSL_CERT_FILE", Trust.c_str(), 1);
        FTlsHandshakeServer Server(Case.Served);
        auto Socket = FWebSocketsModule::Get().CreateWebSocket(
            FString::Printf("wss://%s:%d/relay", Case.Host, Server.Port));
        FRecorder Events(Socket);
        Socket->Connect();
        // Even the good certificate ends in an error, because the server closes after the
        // handshake and never answers the upgrade. That error just must not mention a certificate.
        ASSERT_TRUE(PumpUntil([&] { return !Events.Errors.IsEmpty(); }));
        const FString& Error = Events.Errors[0];
        if (Case.Cause) {
            EXPECT_TRUE(Error.StartsWith("TLS handshake: certificate verify failed ")) << *Error;
            EXPECT_TRUE(Error.Contains(Case.Cause)) << *Error;
        } else {
            EXPECT_FALSE(Error.Contains("certificate")) << *Error;
        }
    }
    if (OldTrust)
        setenv("SSL_CERT_FILE", Saved.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}

TEST(FWebSocketUrl, Parse) {
    struct FCase {
        const char* Url;
        bool bOk;
        bool bSecure = false;
        const char* Host = "";
        int32 Port = 0;
        const char* Target = "";
    };
    const FCase Cases[] = {
        {"wss://play.example.org/relay", true, true, "play.example.org", 443, "/relay"},
        {"ws://127.0.0.1:8080/relay?x=1#frag", true, false, "127.0.0.1", 8080, "/relay?x=1"},
        {"WS://host", true, false, "host", 80, "/"},
        {"wss://[::1]:9/r", true, true, "::1", 9, "/r"},
        {"ws://host?q", true, false, "host", 80, "/?q"},
        {"http://host/", false},
        {"ws://", false},
        {"ws://host:/x", false},
        {"ws://host:0/x", false},
        {"ws://host:65536/x", false},
        {"ws://host:12a/x", false},
        {"ws://user:pw@host/x", false},
        {"ws://ho st/x", false},
        {"ws://host/a\r\nb", false},
        {"ws://[::1/x", false},
    };
    for (const FCase& Case : Cases) {
        SCOPED_TRACE(Case.Url);
        FWebSocketUrl Url;
        ASSERT_EQ(FWebSocketUrl::Parse(FString(Case.Url), Url), Case.bOk);
        // A rejected row checks only the return value; its other fields are just defaults.
        if (!Case.bOk) continue;
        EXPECT_EQ(Url.bSecure, Case.bSecure);
        EXPECT_EQ(Url.Host, Case.Host);
        EXPECT_EQ(Url.Port, Case.Port);
        EXPECT_EQ(Url.Target, Case.Target);
    }
}
