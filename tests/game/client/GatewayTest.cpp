// The gateway program bridging a relay to a UDP host, over wss:// with a certificate made here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Process.h"
#include "engine/net/Socket.h"
#include "game/client/JIRelay.h"
#include "tests/engine/net/PumpWebSocketEvents.h"

#ifndef ICEBOUND_GATEWAY_EXE
#error "the test needs the gateway program's path"
#endif

namespace {

namespace fs = std::filesystem;

// No port is set, so the system picks a free one, which is read back with GetPortNo. The caller
// owns the socket and must destroy it.
FSocket* MakeLoopbackSocket() {
    FSocket* Socket = ISocketSubsystem::Get()->CreateSocket("test");
    FInternetAddr Local;
    Local.SetLoopbackAddress();
    Socket->Bind(Local);
    // A blocking receive would stall PumpUntil, which has to keep polling and watch its time
    // limit.
    Socket->SetNonBlocking();
    return Socket;
}

// Waits for one datagram and reports its sender in From, which the tests use as the address to
// answer. On a timeout it returns false and leaves Out empty.
bool ReceiveOne(FSocket* Socket, std::string& Out, FInternetAddr& From, double Seconds = 5) {
    // Larger than any UDP payload, so no datagram is cut short.
    uint8 Buffer[65536];
    int32 Read = 0;
    const bool bGot =
        PumpUntil([&] { return Socket->RecvFrom(Buffer, sizeof(Buffer), Read, From); }, Seconds);
    Out.assign(reinterpret_cast<char*>(Buffer), bGot ? Read : 0);
    return bGot;
}

void SendTo(FSocket* Socket, const FInternetAddr& To, const std::string& Data) {
    int32 Sent = 0;
    Socket->SendTo(reinterpret_cast<const uint8*>(Data.data()), static_cast<int32>(Data.size()), Sent, To);
}

// A scratch folder with a self-signed certificate for "localhost", a UDP host and a gateway.
class FGatewayTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folder.
        Dir = fs::temp_directory_path() / ("icebound_gateway_" + std::to_string(getpid()));
        fs::create_directories(Dir);
        FProcHandle OpenSsl = FPlatformProcess::CreateProc(
            "openssl",
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
             "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", "key.pem",
             "-out", "cert.pem"},
            FString(Dir.string()));
        ASSERT_TRUE(OpenSsl.IsValid());
        FPlatformProcess::WaitForProc(OpenSsl);
        // The exit code is not read; the certificate file is the proof that openssl worked.
        ASSERT_TRUE(fs::exists(Dir / "cert.pem"));
        Host = MakeLoopbackSocket();
        // The variable belongs to the whole process, so its value is kept for TearDown. Unset and
        // empty are both stored as empty and both end up unset.
        OldCertFile = getenv("SSL_CERT_FILE") ? getenv("SSL_CERT_FILE") : "";
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, so the gateway and the host
        // socket may not exist yet. The gateway is ended before the folder it works in is removed.
        if (Gateway.IsValid()) {
            FPlatformProcess::TerminateProc(Gateway);
            FPlatformProcess::WaitForProc(Gateway);
        }
        if (Host) ISocketSubsystem::Get()->DestroySocket(Host);
        if (OldCertFile.empty())
            unsetenv("SSL_CERT_FILE");
        else
            setenv("SSL_CERT_FILE", OldCertFile.c_str(), 1);
        fs::remove_all(Dir);
    }

    // Starts the gateway toward Host and returns its port.
    int32 StartGateway(bool bTls) {
        // Port 0 lets the gateway choose a free port, which it reports through the port file. Host
        // is already bound, so its port can be passed along.
        TArray<FString> Args = {"-listen=127.0.0.1:0",
                                FString::Printf("-host=127.0.0.1:%d", Host->GetPortNo()),
                                FString("-portfile=" + (Dir / "port").string())};
        if (bTls) {
            Args.Add(FString("-cert=" + (Dir / "cert.pem").string()));
            Args.Add(FString("-key=" + (Dir / "key.pem").string()));
        }
        Gateway = FPlatformProcess::CreateProc(ICEBOUND_GATEWAY_EXE, Args, FString(Dir.string()));
        EXPECT_TRUE(Gateway.IsValid());
        int32 Port = 0;
        // The file may not exist or may still be empty, so it is reopened on each try until a
        // number can be read. On a timeout Port stays 0, which the tests check for.
        PumpUntil([&] {
            std::ifstream In(Dir / "port");
            return static_cast<bool>(In >> Port);
        });
        return Port;
    }

    // Returns once the relay has connected or failed, or when the wait runs out, so callers must
    // check the flags themselves.
    std::shared_ptr<FJIRelay> StartRelay(const FString& Url) {
        auto Relay = std::make_shared<FJIRelay>();
        EXPECT_TRUE(Relay->Start(Url));
        PumpUntil([&] { return Relay->bConnected.load() || Relay->bFailed.load(); });
        return Relay;
    }

    fs::path Dir;
    // Plays the game server: the gateway forwards the client's datagrams to this socket.
    FSocket* Host = nullptr;
    FProcHandle Gateway;
    std::string OldCertFile;
};

}  // namespace

TEST_F(FGatewayTest, BridgesDatagramsBothWaysOverTls) {
    const int32 Port = StartGateway(true);
    ASSERT_GT(Port, 0);
    // Must be set before the relay starts, so that the TLS handshake accepts the self-signed
    // certificate.
    setenv("SSL_CERT_FILE", (Dir / "cert.pem").c_str(), 1);
    auto Relay = StartRelay(FString::Printf("wss://localhost:%d/relay", Port));
    ASSERT_TRUE(Relay->bConnected.load()) << *Relay->Error;

    FSocket* Client = MakeLoopbackSocket();
    FInternetAddr RelayAddr;
    RelayAddr.SetLoopbackAddress();
    // The relay listens on a local UDP port; Client plays the game that sends its datagrams there.
    RelayAddr.SetPort(Relay->LocalPort);
    FInternetAddr From, HostSide;
    std::string Got;
    for (const size_t Size : {size_t(5), size_t(1200), size_t(MaxUdpDatagramSize)}) {
        SCOPED_TRACE(Size);
        std::string Data(Size, '\0');
        // The bytes step by 13 and start at a value taken from the size: 5, 18, 31, 44, 57 for
        // size 5. Shifted, lost or leftover bytes therefore show up in the comparison.
        for (size_t I = 0; I < Size; ++I) Data[I] = static_cast<char>(I * 13 + Size);
        SendTo(Client, RelayAddr, Data);
        ASSERT_TRUE(ReceiveOne(Host, Got, HostSide));
        EXPECT_EQ(Got, Data);
        // Reversing makes the answer differ from the request, so an echo would not pass for the
        // host's reply.
        std::reverse(Data.begin(), Data.end());
        // HostSide is the gateway's own sending address, learnt from the datagram just received;
        // answers have to go back there.
        SendTo(Host, HostSide, Data);
        ASSERT_TRUE(ReceiveOne(Client, Got, From));
        EXPECT_EQ(Got, Data);
        EXPECT_TRUE(From.CompareEndpoints(RelayAddr));
    }
    // Datagrams toward the gateway's socket from anyone but the host never reach the client.
    FSocket* Stranger = MakeLoopbackSocket();
    // Sent before the genuine datagram: if it were forwarded, it would normally arrive first and
    // fail the comparison. The short wait at the end catches it arriving late.
    SendTo(Stranger, HostSide, "spoofed");
    SendTo(Host, HostSide, "genuine");
    ASSERT_TRUE(ReceiveOne(Client, Got, From));
    EXPECT_EQ(Got, "genuine");
    EXPECT_FALSE(ReceiveOne(Client, Got, From, 0.2));

    // The gateway ending drops the websocket: the relay fails as closed without a close frame.
    FPlatformProcess::TerminateProc(Gateway, true);
    FPlatformProcess::WaitForProc(Gateway);
    ASSERT_TRUE(PumpUntil([&] { return Relay->bFailed.load() != 0; }));
    EXPECT_TRUE(Relay->Error.StartsWith("closed (1006) ")) << *Relay->Error;
    ISocketSubsystem::Get()->DestroySocket(Stranger);
    ISocketSubsystem::Get()->DestroySocket(Client);
}

TEST_F(FGatewayTest, RefusesUntrustedCertificatesWrongHostsAndOtherPaths) {
    const int32 Port = StartGateway(true);
    ASSERT_GT(Port, 0);
    struct FCase {
        const char* Name;
        bool bTrust;
        FString Url;
        const char* ErrorPart;
    };
    // The second case reaches the same gateway with the certificate accepted as a root, so only
    // the host name differs. The third gets through TLS and is turned down at the websocket
    // handshake.
    const FCase Cases[] = {
        {"certificate not trusted", false, FString::Printf("wss://localhost:%d/relay", Port),
         "certificate verify failed"},
        {"certificate names another host", true, FString::Printf("wss://127.0.0.1:%d/relay", Port),
         "certificate verify failed"},
        {"path other than /relay", true, FString::Printf("wss://localhost:%d/other", Port),
         "websocket handshake"},
        {"plain websocket to a TLS port", true, FString::Printf("ws://localhost:%d/relay", Port), ""},
    };
    for (const FCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The variable is pointed at a file that does not exist rather than unset, so the
        // certificate cannot be picked up from an earlier case.
        if (Case.bTrust)
            setenv("SSL_CERT_FILE", (Dir / "cert.pem").c_str(), 1);
        else
            setenv("SSL_CERT_FILE", (Dir / "missing.pem").c_str(), 1);
        auto Relay = StartRelay(Case.Url);
        EXPECT_EQ(Relay->bConnected.load(), 0);
        // Tells a refusal from a timeout, which would leave both flags at 0.
        EXPECT_EQ(Relay->bFailed.load(), 1);
        EXPECT_FALSE(Relay->Error.IsEmpty());
        EXPECT_TRUE(Relay->Error.Contains(Case.ErrorPart)) << *Relay->Error;
    }
}

TEST_F(FGatewayTest, PlainWebsocketsBehindAProxy) {
    const int32 Port = StartGateway(false);
    ASSERT_GT(Port, 0);
    auto Relay = StartRelay(FString::Printf("ws://127.0.0.1:%d/relay?client=1", Port));
    ASSERT_TRUE(Relay->bConnected.load()) << *Relay->Error;
    FSocket* Client = MakeLoopbackSocket();
    FInternetAddr RelayAddr, From;
    RelayAddr.SetLoopbackAddress();
    RelayAddr.SetPort(Relay->LocalPort);
    SendTo(Client, RelayAddr, "hello");
    std::string Got;
    ASSERT_TRUE(ReceiveOne(Host, Got, From));
    EXPECT_EQ(Got, "hello");
    ISocketSubsystem::Get()->DestroySocket(Client);
}
