// The latency and throughput the relay and the gateway add on loopback.
//
// A UDP echo host, the gateway program in front of it and a relay in this process; a client
// socket sends datagrams through the relay (client -> relay -> websocket -> gateway -> host and
// back) and, for comparison, straight to the host. Prints median and p99 round trips and the
// datagram throughput with a window of datagrams in flight.
// Usage: bench_relay_latency [path to IceboundGateway]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Process.h"
#include "engine/net/Socket.h"
#include "game/client/JIRelay.h"

namespace {

using FClock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Hands out a non-blocking loopback socket that the caller must give back through DestroySocket.
// The receive loops rely on the non-blocking mode: they read until RecvFrom fails, so a blocking
// socket would hang them once its queue is empty.
FSocket* MakeSocket() {
    FSocket* S = ISocketSubsystem::Get()->CreateSocket("bench");
    FInternetAddr Local;
    Local.SetLoopbackAddress();
    S->Bind(Local);
    S->SetNonBlocking();
    int32 Granted = 0;
    // Asks for 4 MiB each way (1 << 22 bytes), far above the 76,800 bytes that a window of 64
    // datagrams of 1200 bytes holds. Granted is not looked at, so the run goes on with whatever
    // size it gets.
    S->SetReceiveBufferSize(1 << 22, Granted);
    S->SetSendBufferSize(1 << 22, Granted);
    return S;
}

FInternetAddr Loopback(int32 Port) {
    FInternetAddr A;
    A.SetLoopbackAddress();
    A.SetPort(Port);
    return A;
}

// Echoes every datagram to its sender until stopped.
struct FEchoHost {
    FEchoHost() : Socket(MakeSocket()), Thread([this] { Run(); }) {}
    ~FEchoHost() {
        // The order matters: the flag ends the loop, the join waits until the thread has left it,
        // and only then may the socket it reads go away.
        bStop = true;
        Thread.join();
        ISocketSubsystem::Get()->DestroySocket(Socket);
    }
    void Run() {
        uint8 Buffer[65536];
        FInternetAddr From;
        int32 Read = 0, Sent = 0;
        while (!bStop) {
            // The timeout brings the loop back to bStop even when no datagram arrives; without it
            // the destructor's join could wait forever.
            if (!Socket->Wait(ESocketWaitConditions::WaitForRead, 0.005)) continue;
            while (Socket->RecvFrom(Buffer, sizeof(Buffer), Read, From))
                Socket->SendTo(Buffer, Read, Sent, From);
        }
    }
    FSocket* Socket;
    std::atomic<bool> bStop{false};
    // Declared last because members are initialised in this order: the thread starts running at
    // once and needs Socket and bStop ready.
    std::thread Thread;
};

// Polls the socket while the game thread's websocket events are pumped.
bool ReceiveOne(FSocket* Socket, uint8* Buffer, double TimeoutSeconds) {
    const auto End = FClock::now() + std::chrono::duration<double>(TimeoutSeconds);
    int32 Read = 0;
    FInternetAddr From;
    // Spins without sleeping, so that no wake-up delay is added to the measured round trip. Buffer
    // must hold 65536 bytes.
    while (FClock::now() < End) {
        FWebSocketsModule::Get().PumpEvents();
        if (Socket->RecvFrom(Buffer, 65536, Read, From)) return true;
    }
    return false;
}

// Keeps a single datagram under way: the next one leaves only after an answer or a timeout of one
// second, so queueing behind other datagrams does not count.
void MeasureLatency(const char* Name, FSocket* Client, const FInternetAddr& To, int32 Count) {
    TArray<double> Micros;
    uint8 Payload[100] = {1, 2, 3};
    uint8 Buffer[65536];
    int32 Sent = 0, Lost = 0;
    for (int32 I = 0; I < Count; ++I) {
        const auto Start = FClock::now();
        Client->SendTo(Payload, sizeof(Payload), Sent, To);
        if (!ReceiveOne(Client, Buffer, 1.0)) {
            // A lost trip leaves no sample, so the timeout does not distort the percentiles; it
            // shows only in the lost count.
            ++Lost;
            continue;
        }
        Micros.Add(std::chrono::duration<double, std::micro>(FClock::now() - Start).count());
    }
    std::sort(Micros.begin(), Micros.end());
    if (Micros.IsEmpty()) {
        std::printf("%-22s no answers\n", Name);
        return;
    }
    // The sorted samples are indexed directly: 5000 trips give the median at index 2500 and p99 at
    // index 4950.
    std::printf("%-22s round trip median %8.1f us  p99 %8.1f us  (%d trips, %d lost)\n", Name,
                Micros[Micros.Num() / 2], Micros[std::min(Micros.Num() - 1, Micros.Num() * 99 / 100)],
                Micros.Num(), Lost);
}

// Keeps up to Window datagrams unanswered and sends another for each answer, so the slowest part
// of the path sets the pace.
void MeasureThroughput(const char* Name, FSocket* Client, const FInternetAddr& To, int32 Count, int32 Size,
                       int32 Window) {
    TArray<uint8> Payload(Size, 7);
    uint8 Buffer[65536];
    int32 Sent = 0, InFlight = 0, Received = 0, Read = 0, Sends = 0;
    FInternetAddr From;
    const auto Start = FClock::now();
    auto LastProgress = Start;
    while (Received < Count) {
        while (Sends < Count && InFlight < Window) {
            Client->SendTo(Payload.data(), Size, Sent, To);
            ++Sends;
            ++InFlight;
        }
        FWebSocketsModule::Get().PumpEvents();
        while (Client->RecvFrom(Buffer, sizeof(Buffer), Read, From)) {
            ++Received;
            --InFlight;
            LastProgress = FClock::now();
        }
        // Datagrams lost on the way free their place in the window after a pause.
        if (FClock::now() - LastProgress > std::chrono::milliseconds(200)) {
            // With everything sent, 200 ms of silence ends the run and the rest counts as lost.
            // Otherwise a whole new window opens, and the pause starts afresh to give its answers
            // time.
            if (Sends >= Count) break;
            InFlight = 0;
            LastProgress = FClock::now();
        }
    }
    const double Seconds = std::chrono::duration<double>(FClock::now() - Start).count();
    // Counts each answered datagram once, in millions of bytes: 50000 of 1200 bytes in 0.5 s are
    // 100000 datagrams/s and 120 MB/s.
    std::printf("%-22s %8.0f datagrams/s  %7.1f MB/s  (%d of %d bytes, window %d, %d lost)\n", Name,
                Received / Seconds, Received * double(Size) / Seconds / 1e6, Received, Size, Window,
                Count - Received);
}

// Starts the gateway in front of the host; returns its port, or 0.
int32 StartGateway(const fs::path& Exe, const fs::path& Dir, int32 HostPort, bool bTls, FProcHandle& Out) {
    // The two gateways share Dir, so each needs its own file; otherwise the TLS start could read
    // the port the plain one left there.
    const fs::path PortFile = Dir / (bTls ? "port.tls" : "port.plain");
    TArray<FString> Args = {"-listen=127.0.0.1:0", FString::Printf("-host=127.0.0.1:%d", HostPort),
                            FString("-portfile=" + PortFile.string())};
    if (bTls) {
        Args.Add(FString("-cert=" + (Dir / "cert.pem").string()));
        Args.Add(FString("-key=" + (Dir / "key.pem").string()));
    }
    Out = FPlatformProcess::CreateProc(FString(Exe.string()), Args, FString(Dir.string()));
    if (!Out.IsValid()) return 0;
    const auto End = FClock::now() + std::chrono::seconds(10);
    int32 Port = 0;
    // The gateway listens on port 0, so the system picks the port and the file reports it. A
    // missing or still empty file fails the read and is tried again for up to 10 s.
    while (FClock::now() < End) {
        std::ifstream In(PortFile);
        if (In >> Port) return Port;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

void RunThroughGateway(const char* Label, const FString& Url, int32 Trips) {
    auto Relay = std::make_shared<FJIRelay>();
    Relay->Start(Url);
    const auto End = FClock::now() + std::chrono::seconds(10);
    // The connection makes progress through events pumped on this thread, so waiting here without
    // pumping would stall it.
    while (!Relay->bConnected.load() && !Relay->bFailed.load() && FClock::now() < End)
        FWebSocketsModule::Get().PumpEvents();
    if (!Relay->bConnected.load()) {
        std::printf("%s: the relay did not connect: %s\n", Label, *Relay->Error);
        return;
    }
    FSocket* Client = MakeSocket();
    const FInternetAddr To = Loopback(Relay->LocalPort);
    MeasureLatency(Label, Client, To, 200);  // warm-up: first the peer, then the caches
    MeasureLatency(Label, Client, To, Trips);
    MeasureThroughput(Label, Client, To, 50000, 1200, 64);
    Relay->Shutdown();
    ISocketSubsystem::Get()->DestroySocket(Client);
}

}  // namespace

int main(int argc, char** argv) {
    // By default the gateway is looked up from this program's own place:
    // /build/bench/bench_relay_latency leads to /build/programs/gateway/IceboundGateway.
    const fs::path Exe = argc > 1 ? fs::path(argv[1])
                                  : fs::read_symlink("/proc/self/exe").parent_path().parent_path() /
                                        "programs" / "gateway" / "IceboundGateway";
    if (!fs::exists(Exe)) {
        std::fprintf(stderr, "gateway program not found: %s\n", Exe.c_str());
        return 1;
    }
    const fs::path Dir = fs::temp_directory_path() / ("icebound_relay_bench_" + std::to_string(getpid()));
    fs::create_directories(Dir);
    const int32 Trips = 5000;

    // One echo host answers the direct, ws and wss runs, so their differences come from the path
    // in between.
    FEchoHost Host;
    FSocket* Direct = MakeSocket();
    MeasureLatency("direct UDP", Direct, Loopback(Host.Socket->GetPortNo()), 200);
    MeasureLatency("direct UDP", Direct, Loopback(Host.Socket->GetPortNo()), Trips);
    MeasureThroughput("direct UDP", Direct, Loopback(Host.Socket->GetPortNo()), 50000, 1200, 64);
    ISocketSubsystem::Get()->DestroySocket(Direct);

    FProcHandle Plain;
    if (const int32 Port = StartGateway(Exe, Dir, Host.Socket->GetPortNo(), false, Plain))
        RunThroughGateway("relay + gateway ws", FString::Printf("ws://127.0.0.1:%d/relay", Port), Trips);

    // TLS as players connect, with a certificate made for the run.
    FProcHandle OpenSsl = FPlatformProcess::CreateProc(
        "openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", "key.pem", "-out",
         "cert.pem"},
        FString(Dir.string()));
    // The certificate and key must be written before the check below; if openssl yields no
    // certificate, the wss run is skipped.
    FPlatformProcess::WaitForProc(OpenSsl);
    FProcHandle Tls;
    if (fs::exists(Dir / "cert.pem")) {
        // Must be set before the wss connection: it names the self-signed certificate as OpenSSL's
        // CA file. The URL says localhost to match the certificate's name.
        setenv("SSL_CERT_FILE", (Dir / "cert.pem").c_str(), 1);
        if (const int32 Port = StartGateway(Exe, Dir, Host.Socket->GetPortNo(), true, Tls))
            RunThroughGateway("relay + gateway wss", FString::Printf("wss://localhost:%d/relay", Port),
                              Trips);
    }
    for (FProcHandle* P : {&Plain, &Tls}) {
        if (!P->IsValid()) continue;
        FPlatformProcess::TerminateProc(*P);
        // Waits for each gateway to exit before its working directory is removed.
        FPlatformProcess::WaitForProc(*P);
    }
    fs::remove_all(Dir);
    return 0;
}
