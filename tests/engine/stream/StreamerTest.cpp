// A streamer over real loopback sockets: its page, its viewers, the pictures they get, the input
// they send, and the viewers it refuses or drops. Viewers are the engine's websocket client.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Process.h"
#include "engine/net/WebSocket.h"
#include "engine/stream/Streamer.h"
#include "engine/stream/ViewerMessage.h"
#include "tests/engine/net/PumpWebSocketEvents.h"

namespace {

namespace fs = std::filesystem;

// One plain HTTP exchange; the whole response as the server sent it before closing.
std::string HttpExchange(int32 Port, const std::string& Request) {
    const int Fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(uint16(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that neither answers nor closes holds up one read for five seconds at most; the
    // loop then ends with what has arrived.
    timeval Timeout{5, 0};
    setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof(Timeout));
    std::string Response;
    if (connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0) {
        // The server may close while a long request is still being sent. Without MSG_NOSIGNAL that
        // would raise SIGPIPE and end the whole test run.
        send(Fd, Request.data(), Request.size(), MSG_NOSIGNAL);
        char Buffer[4096];
        // Reads until the server closes (0) or an error or timeout occurs (-1). A failed
        // connection skips this and yields an empty response.
        for (ssize_t Got; (Got = recv(Fd, Buffer, sizeof(Buffer), 0)) > 0;)
            Response.append(Buffer, size_t(Got));
    }
    close(Fd);
    return Response;
}

// The connection goes to loopback whatever Host says, so a test can present any name in the header
// and see how the server judges it.
std::string Get(int32 Port, const std::string& Path, const std::string& Host = "127.0.0.1") {
    return HttpExchange(Port, "GET " + Path + " HTTP/1.1\r\nHost: " + Host + "\r\n\r\n");
}

// A viewer: the engine's websocket client and what it saw.
struct FViewer {
    std::shared_ptr<IWebSocket> Socket;
    bool bConnected = false, bClosed = false, bFailed = false;
    // A picture may arrive in several fragments. They collect here until the last one, so Pictures
    // holds whole messages only.
    std::string Partial;
    TArray<std::string> Pictures;

    // The callbacks capture this, so a viewer has to stay where it was built for as long as its
    // socket can call back. They are added before Connect so that no early event is missed.
    // Without an Origin argument no such header is sent, as from a client that is not a browser.
    FViewer(int32 Port, const FString& Scheme = "ws", const FString& Origin = FString()) {
        TMap<FString, FString> Headers;
        if (!Origin.IsEmpty()) Headers.Add("Origin", Origin);
        Socket = FWebSocketsModule::Get().CreateWebSocket(
            FString::Printf("%s://localhost:%d/stream", *Scheme, Port), FString(), Headers);
        Socket->OnConnected().Add([this] { bConnected = true; });
        Socket->OnConnectionError().Add([this](const FString&) { bFailed = true; });
        Socket->OnClosed().Add([this](int32, const FString&, bool) { bClosed = true; });
        Socket->OnBinaryMessage().Add([this](const void* Data, size_t Size, bool bLast) {
            Partial.append(static_cast<const char*>(Data), Size);
            if (!bLast) return;
            Pictures.Add(Partial);
            Partial.clear();
        });
        Socket->Connect();
    }
    // Waits for any of the three outcomes, so a refusal ends the wait as soon as it is reported;
    // the result is true only for a viewer that got in.
    bool Open() {
        return PumpUntil([this] { return bConnected || bFailed || bClosed; }) && bConnected;
    }
    void Send(std::vector<uint8> Bytes) { Socket->Send(Bytes.data(), Bytes.size(), true); }
};

// Finds the row of a key code in the shared table, which is the byte a key message carries. An
// unknown code gives 0, which is a row number as well, so pass codes that are in the table.
uint8 KeyIndex(const char* Code) {
    const TArray<FViewerKeyRow>& Table = GetViewerKeyTable();
    for (int32 I = 0; I < Table.Num(); ++I)
        if (FString(Table[I].Code) == Code) return uint8(I);
    return 0;
}

// The input queue is shared by the whole process, so it is emptied before and after each test to
// keep events from leaking into the next one.
class FStreamerTest : public testing::Test {
protected:
    void SetUp() override { TakeExternalInputEvents(); }
    void TearDown() override {
        // The streamer goes first: whatever it queues while shutting down is then drained below,
        // and its certificate files are no longer in use when the folder is deleted.
        Streamer.reset();
        TakeExternalInputEvents();
        if (!Dir.empty()) fs::remove_all(Dir);
    }

    // Works on a copy of the options and overrides two of them. Port 0 lets the system pick a free
    // port, which Port() reads back, so test runs side by side do not collide. A failure is
    // reported with EXPECT because gtest's ASSERT macros need a function that returns void.
    FStreamer& Start(FStreamerOptions Options = FStreamerOptions()) {
        Options.Id = "Tester";
        Options.ListenPort = 0;
        Streamer = std::make_unique<FStreamer>(Options);
        FString Error;
        EXPECT_TRUE(Streamer->Start(Error)) << *Error;
        return *Streamer;
    }
    int32 Port() const { return Streamer->GetPort(); }
    int32 Viewers() const { return Streamer->GetConnectedPlayers().Num(); }

    // Offers a frame whose top half is red and bottom half blue, rows from the top.
    bool OfferTwoColourFrame(int32 Width, int32 Height) {
        // False means the rows come from the top. The result tells whether the streamer took the
        // frame; the lambda captures the size by value, so it does not depend on this call's
        // arguments.
        return Streamer->OfferFrame(Width, Height, false, [Width, Height](uint8* Out) {
            for (int32 Y = 0; Y < Height; ++Y)
                for (int32 X = 0; X < Width; ++X) {
                    // Rows are packed at four bytes per pixel: with a width of 64, column 10 of
                    // row 4 starts at (4 * 64 + 10) * 4 = 1064.
                    uint8* P = Out + (size_t(Y) * Width + X) * 4;
                    const bool bTop = Y < Height / 2;
                    P[0] = bTop ? 10 : 220;  // blue, green, red
                    P[1] = 20;
                    P[2] = bTop ? 220 : 10;
                    P[3] = 255;
                }
        });
    }

    // Null until Start has run, and the two helpers above dereference it, so a test calls Start
    // first.
    std::unique_ptr<FStreamer> Streamer;
    // Set only by a test that writes files. While it is empty, TearDown deletes nothing.
    fs::path Dir;
};

// Decodes a JPEG into RGB rows from the top.
bool DecodeJpeg(const std::string& Jpeg, int32& Width, int32& Height, std::vector<uint8>& Rgb) {
    // The header is read first because the buffer is sized from it. The 0 after Width is the row
    // pitch and means tightly packed rows. The handle is destroyed on success and on failure
    // alike.
    tjhandle Handle = tjInitDecompress();
    int Sub = 0, Space = 0;
    const auto* Data = reinterpret_cast<const unsigned char*>(Jpeg.data());
    bool bOk = tjDecompressHeader3(Handle, Data, Jpeg.size(), &Width, &Height, &Sub, &Space) == 0;
    if (bOk) {
        Rgb.resize(size_t(Width) * Height * 3);
        bOk = tjDecompress2(Handle, Data, Jpeg.size(), Rgb.data(), Width, 0, Height, TJPF_RGB, 0) == 0;
    }
    tjDestroy(Handle);
    return bOk;
}

}  // namespace

TEST_F(FStreamerTest, ServesItsPageAndScriptAndRefusesTheRest) {
    Start();
    const std::string Page = Get(Port(), "/");
    EXPECT_TRUE(Page.starts_with("HTTP/1.1 200")) << Page;
    EXPECT_NE(Page.find("<canvas id=\"screen\""), std::string::npos);
    EXPECT_NE(Page.find("Content-Security-Policy"), std::string::npos);
    // The query string must not keep the path from matching.
    const std::string Script = Get(Port(), "/viewer.js?v=1");
    EXPECT_TRUE(Script.starts_with("HTTP/1.1 200")) << Script;
    EXPECT_NE(Script.find("text/javascript"), std::string::npos);
    EXPECT_NE(Script.find("'ArrowUp', 'ArrowDown'"), std::string::npos);

    EXPECT_TRUE(Get(Port(), "/secrets").starts_with("HTTP/1.1 404"));
    // Port 1 is not the server's port, so this passes only if the name alone is judged.
    EXPECT_TRUE(Get(Port(), "/", "localhost:1").starts_with("HTTP/1.1 200"));
    // A name that only resolves to this machine (a rebinding site) gets nothing from a loopback stream.
    EXPECT_TRUE(Get(Port(), "/", "attacker.example:80").starts_with("HTTP/1.1 403"));
    // The path exists, so the answer has to be 405 for the method and not 404.
    EXPECT_TRUE(HttpExchange(Port(), "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n")
                    .starts_with("HTTP/1.1 405"));
    // A request with an endless header is cut off, and the server goes on.
    EXPECT_TRUE(HttpExchange(
                    Port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n")
                    .find("200 OK") == std::string::npos);
    // A fresh request after the oversized one shows that only that connection was dropped.
    EXPECT_TRUE(Get(Port(), "/").starts_with("HTTP/1.1 200"));
}

TEST_F(FStreamerTest, ListsViewersAsTheyComeAndGo) {
    Start();
    EXPECT_EQ(Viewers(), 0);
    FViewer A(Port());
    ASSERT_TRUE(A.Open());
    // The client can learn that it is connected before the streamer lists it, so the tests wait
    // for the list as well as for Open.
    ASSERT_TRUE(PumpUntil([&] { return Viewers() == 1; }));
    {
        FViewer B(Port());
        ASSERT_TRUE(B.Open());
        ASSERT_TRUE(PumpUntil([&] { return Viewers() == 2; }));
        EXPECT_EQ(Streamer->GetConnectedPlayers(), (TArray<FString>{"Viewer1", "Viewer2"}));
        // B is closed and seen to leave before the scope ends, because its callbacks point into
        // the object.
        B.Socket->Close();
        ASSERT_TRUE(PumpUntil([&] { return Viewers() == 1; }));
    }
    // The remaining viewer keeps its name; nobody is renumbered when another leaves.
    EXPECT_EQ(Streamer->GetConnectedPlayers(), TArray<FString>{"Viewer1"});
    A.Socket->Close();
    EXPECT_TRUE(PumpUntil([&] { return Viewers() == 0; }));
}

TEST_F(FStreamerTest, EveryViewerGetsTheFrameAsOneJpegTheRightWayUp) {
    Start();
    // Nobody watches: the frame is not even read.
    EXPECT_FALSE(OfferTwoColourFrame(64, 32));
    // Both must be listed before the offer, or one of them could miss the only frame.
    FViewer A(Port()), B(Port());
    ASSERT_TRUE(A.Open() && B.Open());
    ASSERT_TRUE(PumpUntil([&] { return Viewers() == 2; }));
    ASSERT_TRUE(OfferTwoColourFrame(64, 32));
    ASSERT_TRUE(PumpUntil([&] { return A.Pictures.Num() >= 1 && B.Pictures.Num() >= 1; }));
    EXPECT_EQ(A.Pictures[0], B.Pictures[0]);
    // One encode serves both viewers. The count also shows that the offer made to an empty room
    // was not encoded.
    EXPECT_EQ(Streamer->GetFramesEncoded(), 1u);
    int32 W = 0, H = 0;
    std::vector<uint8> Rgb;
    ASSERT_TRUE(DecodeJpeg(A.Pictures[0], W, H, Rgb));
    EXPECT_EQ(W, 64);
    EXPECT_EQ(H, 32);
    // Row 4 lies in the red half (rows 0 to 15) and row 28 in the blue one. Decoded pixels are
    // three bytes in RGB order, unlike the blue-first source, so index 0 is red and 2 is blue. The
    // limits of 180 and 60 leave room around 220 and 10 because JPEG is lossy.
    const uint8* Top = &Rgb[(4 * 64 + 10) * 3];
    const uint8* Bottom = &Rgb[(28 * 64 + 10) * 3];
    EXPECT_GT(Top[0], 180);
    EXPECT_LT(Top[2], 60);
    EXPECT_GT(Bottom[2], 180);
    EXPECT_LT(Bottom[0], 60);

    // GL's rows start at the bottom: the same bytes offered bottom-up arrive upside down.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // A frame that comes too soon is refused, so the offer is repeated until one is taken. The
    // pause above is already longer than the 33 milliseconds between frames at 30 a second.
    ASSERT_TRUE(PumpUntil([&] {
        return Streamer->OfferFrame(64, 32, true, [](uint8* Out) {
            for (int32 I = 0; I < 64 * 32; ++I) {
                // The first 64 * 16 = 1024 pixels are 16 rows of red. With the bottom-up flag set
                // they are the lower half of the picture.
                const bool bFirstHalf = I < 64 * 16;
                Out[I * 4 + 0] = bFirstHalf ? 10 : 220;
                Out[I * 4 + 1] = 20;
                Out[I * 4 + 2] = bFirstHalf ? 220 : 10;
            }
        });
    }));
    ASSERT_TRUE(PumpUntil([&] { return A.Pictures.Num() >= 2; }));
    ASSERT_TRUE(DecodeJpeg(A.Pictures[1], W, H, Rgb));
    EXPECT_GT(Rgb[(4 * 64 + 10) * 3 + 2], 180);  // the top is blue now
}

TEST_F(FStreamerTest, TakesNoMoreFramesThanItsRate) {
    FStreamerOptions Options;
    Options.MaxFPS = 20;
    Start(Options);
    FViewer A(Port());
    ASSERT_TRUE(A.Open());
    ASSERT_TRUE(PumpUntil([&] { return Viewers() == 1; }));
    int32 Taken = 0;
    const auto Began = std::chrono::steady_clock::now();
    // Offers far more often than the rate allows, so the streamer's own pacing decides how many
    // are taken.
    while (std::chrono::steady_clock::now() - Began < std::chrono::milliseconds(500)) {
        Taken += OfferTwoColourFrame(32, 16) ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(Taken, 1);
    // Half a second at 20 a second is 10 frames, plus the one that may be taken at the very start.
    // The lower limit is just 1 so that a slow machine still passes.
    EXPECT_LE(Taken, 11);
}

TEST_F(FStreamerTest, ViewerInputEntersThePlatformInputClampedToTheFrame) {
    Start();
    FViewer A(Port());
    ASSERT_TRUE(A.Open());
    ASSERT_TRUE(PumpUntil([&] { return Viewers() == 1; }));
    // Pointer positions are clamped to the size of the frame, so one has to be delivered before
    // the press is sent.
    ASSERT_TRUE(OfferTwoColourFrame(64, 32));
    ASSERT_TRUE(PumpUntil([&] { return A.Pictures.Num() >= 1; }));
    // A key message is its type, the row in the key table, and 1 for down.
    A.Send({1, KeyIndex("ArrowUp"), 1});
    // Column 100 is sent as the two bytes 100 and 0, low byte first, and row 10 likewise. The
    // press turns into two events, a move to column 63 (the last of 64) and then the button, which
    // makes three events with the key.
    A.Send({3, 0, 1, 100, 0, 10, 0});  // a press right of the 64-pixel frame
    TArray<FPlatformInputEvent> Events;
    ASSERT_TRUE(PumpUntil([&] {
        // Taking the events empties the queue, so they are gathered over several rounds of
        // pumping.
        Events.Append(TakeExternalInputEvents());
        return Events.Num() >= 3;
    }));
    EXPECT_EQ(Events[0].Key, EKeys::Up);
    EXPECT_EQ(Events[0].Event, IE_Pressed);
    EXPECT_EQ(Events[1].Kind, FPlatformInputEvent::EKind::MouseMove);
    EXPECT_EQ(Events[1].Mouse.X, 63);
    EXPECT_EQ(Events[1].Mouse.Y, 10);
    EXPECT_EQ(Events[2].Key, EKeys::LeftMouseButton);

    // Leaving with the key and the button held lets go of both.
    A.Socket->Close();
    ASSERT_TRUE(PumpUntil([&] { return Viewers() == 0; }));
    // One take is enough: the releases are already queued when the viewer is off the list. They
    // come in the order of the presses.
    Events = TakeExternalInputEvents();
    ASSERT_EQ(Events.Num(), 2);
    EXPECT_EQ(Events[0].Key, EKeys::Up);
    EXPECT_EQ(Events[0].Event, IE_Released);
    EXPECT_EQ(Events[1].Key, EKeys::LeftMouseButton);
    EXPECT_EQ(Events[1].Event, IE_Released);
}

TEST_F(FStreamerTest, AViewerWhoSendsGarbageIsDroppedAndTheOthersStay) {
    Start();
    const struct {
        const char* What;
        std::vector<uint8> Bytes;
        bool bBinary;
    } Cases[] = {
        {"unknown type", {9, 0, 0}, true},
        {"key past the table", {1, 250, 1}, true},
        {"text", {'h', 'i'}, false},
        {"too big", std::vector<uint8>(4096, 1), true},
    };
    FViewer Stays(Port());
    ASSERT_TRUE(Stays.Open());
    for (const auto& Case : Cases) {
        FViewer Bad(Port());
        ASSERT_TRUE(Bad.Open()) << Case.What;
        // Waits for the newcomer beside the one who stays, so that the fall back to 1 below can
        // only mean that it was dropped.
        ASSERT_TRUE(PumpUntil([&] { return Viewers() == 2; })) << Case.What;
        Bad.Socket->Send(Case.Bytes.data(), Case.Bytes.size(), Case.bBinary);
        EXPECT_TRUE(PumpUntil([&] { return Bad.bClosed; })) << Case.What;
        EXPECT_TRUE(PumpUntil([&] { return Viewers() == 1; })) << Case.What;
    }
    EXPECT_FALSE(Stays.bClosed);
    // None of the refused messages may have left an event behind.
    EXPECT_TRUE(TakeExternalInputEvents().IsEmpty());

    // A flood of well-formed messages is too much as well.
    FViewer Flood(Port());
    ASSERT_TRUE(Flood.Open());
    // Sends 51 messages more than one second allows, each of them valid, so only their number can
    // be the reason for the drop.
    for (int32 I = 0; I <= MaxViewerMessagesPerSecond + 50; ++I) Flood.Send({2, 1, 0, 1, 0});
    EXPECT_TRUE(PumpUntil([&] { return Flood.bClosed; }));
    EXPECT_FALSE(Stays.bClosed);
}

TEST_F(FStreamerTest, RefusesViewersOverTheCapAndPagesOfOtherSites) {
    FStreamerOptions Options;
    Options.MaxViewers = 1;
    Start(Options);
    FViewer First(Port());
    ASSERT_TRUE(First.Open());
    FViewer Second(Port());
    EXPECT_FALSE(Second.Open());
    EXPECT_EQ(Viewers(), 1);
    // The single place has to be free again, or the cap would refuse the next viewers before their
    // origin mattered.
    First.Socket->Close();
    ASSERT_TRUE(PumpUntil([&] { return Viewers() == 0; }));

    FViewer Foreign(Port(), "ws", "https://attacker.example");
    EXPECT_FALSE(Foreign.Open());
    // The same host and port as the stream itself counts as its own page.
    FViewer Own(Port(), "ws", FString::Printf("http://localhost:%d", Port()));
    EXPECT_TRUE(Own.Open());
}

TEST_F(FStreamerTest, SpeaksTlsWithTheGivenCertificate) {
    Dir = fs::temp_directory_path() / ("icebound_stream_" + std::to_string(getpid()));
    fs::create_directories(Dir);
    // Makes a self-signed certificate for localhost with the openssl command, which must be
    // installed. The file names are relative, so the streamer's folder is passed as the working
    // directory.
    FProcHandle OpenSsl = FPlatformProcess::CreateProc(
        "openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", "key.pem", "-out",
         "cert.pem"},
        FString(Dir.string()));
    ASSERT_TRUE(OpenSsl.IsValid());
    // Both files must be complete before the streamer loads them.
    FPlatformProcess::WaitForProc(OpenSsl);
    FStreamerOptions Options;
    Options.CertFile = (Dir / "cert.pem").string();
    Options.KeyFile = (Dir / "key.pem").string();
    Start(Options);
    EXPECT_TRUE(Streamer->GetUrl().StartsWith("https://127.0.0.1:"));
    // Copied into a string because the pointer from getenv may no longer hold after setenv.
    const std::string OldCertFile = getenv("SSL_CERT_FILE") ? getenv("SSL_CERT_FILE") : "";
    // OpenSSL reads its trusted certificates from this file, so the client accepts the self-signed
    // one. It is set before the viewer connects and put back afterwards for the tests that follow.
    setenv("SSL_CERT_FILE", (Dir / "cert.pem").c_str(), 1);
    {
        // The viewer connects to localhost, the name the certificate was issued for; an address
        // would not match it.
        FViewer Secure(Port(), "wss");
        EXPECT_TRUE(Secure.Open());
        EXPECT_TRUE(PumpUntil([&] { return Viewers() == 1; }));
        EXPECT_TRUE(OfferTwoColourFrame(32, 16));
        EXPECT_TRUE(PumpUntil([&] { return Secure.Pictures.Num() == 1; }));
    }
    if (OldCertFile.empty())
        unsetenv("SSL_CERT_FILE");
    else
        setenv("SSL_CERT_FILE", OldCertFile.c_str(), 1);
    // Plain HTTP on the TLS port gets no page.
    EXPECT_EQ(Get(Port(), "/").find("200 OK"), std::string::npos);

    // A certificate that cannot be loaded is an error at start, not a plain server.
    Options.CertFile = (Dir / "missing.pem").string();
    Options.ListenPort = 0;
    // A second streamer beside the running one; port 0 keeps the two from competing for a port, so
    // the certificate is left as the reason for failing.
    FStreamer Broken(Options);
    FString Error;
    EXPECT_FALSE(Broken.Start(Error));
    EXPECT_NE(Error.Find("certificate"), INDEX_NONE);
}
