/*
 * Passes datagrams between a loopback UDP socket and a websocket, in both directions. Start
 * prepares the socket, attaches the websocket handlers and launches the thread. Outward, Run waits
 * and ForwardQueued reads and sends, taking the first sender as Peer; inward, OnBinaryMessage
 * rebuilds a message and sends it to that Peer. Fail only records the error and clears bConnected,
 * so the thread keeps reading, without forwarding, until bRunning is cleared.
 */
#include "game/client/JIRelay.h"

#include <pthread.h>

namespace {

constexpr int32 SocketBufferBytes = 1048576;
// Larger than any UDP payload over IPv4 (65507 bytes), so no datagram is cut short.
constexpr int32 ReceiveBufferBytes = 65536;
// Also bounds how long an idle thread takes to notice that bRunning was cleared, and so how long
// Shutdown waits in join.
constexpr double ReceiveWaitSeconds = 0.005;

}  // namespace

FJIRelay::~FJIRelay() { Shutdown(); }

void FJIRelay::Fail(const FString& Text) {
    // Written before the flag, so code that sees bFailed set finds the reason in place. A later
    // failure replaces the text.
    Error = Text;
    bFailed.exchange(1);
    bConnected.exchange(0);
}

bool FJIRelay::Start(const FString& Url) {
    ISocketSubsystem* Sockets = ISocketSubsystem::Get();
    Socket = Sockets->CreateSocket("JIRelay");
    if (!Socket) {
        Fail("could not create a local socket");
        return false;
    }
    std::shared_ptr<FInternetAddr> Local = Sockets->CreateInternetAddr();
    Local->SetLoopbackAddress();
    // Port 0 lets the system choose a free port; the number is known only after Bind and is read
    // into LocalPort below.
    Local->SetPort(0);
    if (!Socket->Bind(*Local)) {
        Fail("could not bind a local socket");
        return false;
    }
    int32 Granted = 0;
    Socket->SetReceiveBufferSize(SocketBufferBytes, Granted);
    Socket->SetSendBufferSize(SocketBufferBytes, Granted);
    // ForwardQueued reads until nothing is left. On a blocking socket that last read would hang
    // the thread, and Shutdown with it.
    Socket->SetNonBlocking(true);
    LocalPort = Socket->GetPortNo();

    WebSocket = FWebSocketsModule::Get().CreateWebSocket(Url, FString());
    // The relay owns the websocket, which holds these handlers. A shared pointer in them would
    // form a cycle that keeps both alive.
    const std::weak_ptr<FJIRelay> Self = weak_from_this();
    WebSocket->OnConnected().Add([Self] {
        if (auto Relay = Self.lock()) Relay->OnConnected();
    });
    WebSocket->OnConnectionError().Add([Self](const FString& Text) {
        if (auto Relay = Self.lock()) Relay->OnConnectionError(Text);
    });
    WebSocket->OnClosed().Add([Self](int32 Code, const FString& Reason, bool bClean) {
        if (auto Relay = Self.lock()) Relay->OnClosed(Code, Reason, bClean);
    });
    WebSocket->OnBinaryMessage().Add([Self](const void* Data, size_t Size, bool bLast) {
        if (auto Relay = Self.lock()) Relay->OnBinaryMessage(Data, Size, bLast);
    });
    WebSocket->Connect();

    // Set before the thread exists; otherwise Run could see 0 and return at once.
    bRunning.exchange(1);
    Thread = std::make_unique<std::thread>([this] { Run(); });
    pthread_setname_np(Thread->native_handle(), "JIRelay");
    return true;
}

uint32 FJIRelay::Run() {
    TArray<uint8> Buffer(ReceiveBufferBytes);
    while (bRunning.load()) {
        if (!Socket->Wait(ESocketWaitConditions::WaitForRead, ReceiveWaitSeconds)) continue;
        ForwardQueued(Buffer, true);
    }
    return 0;
}

void FJIRelay::ForwardQueued(TArray<uint8>& Buffer, bool bWhileRunning) {
    FInternetAddr Sender;
    int32 Read = 0;
    while ((!bWhileRunning || bRunning.load()) &&
           Socket->RecvFrom(Buffer.data(), Buffer.Num(), Read, Sender) && Read >= 1) {
        {
            std::lock_guard<std::mutex> Guard(Lock);
            if (!Peer) {
                Peer = std::make_shared<FInternetAddr>(Sender);
            } else if (!Peer->CompareEndpoints(Sender)) {
                continue;  // not the client this relay serves
            }
        }
        if (bConnected.load() && WebSocket) WebSocket->Send(Buffer.data(), static_cast<size_t>(Read), true);
    }
}

void FJIRelay::OnConnected() { bConnected.exchange(1); }

void FJIRelay::OnConnectionError(const FString& Text) { Fail(Text); }

void FJIRelay::OnClosed(int32 StatusCode, const FString& Reason, bool bWasClean) {
    Fail(FString::Printf("closed (%d) %s", StatusCode, *Reason));
}

void FJIRelay::OnBinaryMessage(const void* Data, size_t Size, bool bIsLastFragment) {
    if (!bDiscarding) {
        // Fragments of 400, 400 and 200 bytes leave as one datagram of 1000. After an overflow the
        // remaining fragments are skipped, and the last one resets the state for the next message.
        if (Pending.size() + Size > static_cast<size_t>(MaxUdpDatagramSize)) {
            bDiscarding = true;
            Pending.clear();
        } else {
            const uint8* Bytes = static_cast<const uint8*>(Data);
            Pending.insert(Pending.end(), Bytes, Bytes + Size);
        }
    }
    if (!bIsLastFragment) return;

    std::shared_ptr<FInternetAddr> To;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        To = Peer;
    }
    if (!bDiscarding && To && Socket && !Pending.IsEmpty()) {
        int32 Sent = 0;
        Socket->SendTo(Pending.data(), Pending.Num(), Sent, *To);
    }
    Pending.clear();
    bDiscarding = false;
}

void FJIRelay::Shutdown() {
    bRunning.exchange(0);
    if (Thread) {
        if (Thread->joinable()) Thread->join();
        Thread.reset();
        // What the client sent last (its goodbye when the game quits) still reaches the server.
        TArray<uint8> Buffer(ReceiveBufferBytes);
        // bRunning is already 0 here, so passing true would send nothing. The thread has been
        // joined, so nothing else reads the socket.
        if (Socket) ForwardQueued(Buffer, false);
    }
    if (WebSocket) {
        // Handlers are detached before Close, so an ordinary shutdown does not reach OnClosed and
        // get recorded as a failure.
        WebSocket->OnConnected().Clear();
        WebSocket->OnConnectionError().Clear();
        WebSocket->OnClosed().Clear();
        WebSocket->OnBinaryMessage().Clear();
        if (WebSocket->IsConnected()) WebSocket->Close(1000, FString());
        WebSocket.reset();
    }
    if (Socket) {
        Socket->Close();
        ISocketSubsystem::Get()->DestroySocket(Socket);
        Socket = nullptr;
    }
    bConnected.exchange(0);
}
