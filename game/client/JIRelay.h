// The relay between the engine's UDP client net driver and the server's websocket.
//
// The relay binds a UDP socket on loopback and opens a websocket to the relay URL. Every datagram
// from the local client becomes one binary websocket message, and every websocket message becomes
// one datagram back to that client: no framing of its own, the bytes pass unchanged.
//
// Only the first local sender is answered: it becomes the peer for the relay's whole life and
// datagrams from any other port are dropped. Datagrams before the websocket is connected are
// dropped (the first still sets the peer); so are messages before any datagram (no peer) and
// messages longer than the largest UDP datagram.
//
// Threads: the game thread runs Start, Shutdown, the destructor and the websocket event handlers;
// the relay's own thread "JIRelay" runs Run, the UDP receive loop that sends on the websocket.
// The three flags are atomic; Peer is guarded by Lock; Pending and Error belong to the game
// thread. Shutdown stops and joins the thread before it releases the websocket and the socket.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/String.h"
#include "engine/net/Socket.h"
#include "engine/net/WebSocket.h"

class FJIRelay : public std::enable_shared_from_this<FJIRelay> {
public:
    FJIRelay() = default;
    virtual ~FJIRelay();
    FJIRelay(const FJIRelay&) = delete;
    FJIRelay& operator=(const FJIRelay&) = delete;

    // Once, right after construction, with the relay made by std::make_shared. False when the
    // local socket could not be made (bFailed and Error say why).
    virtual bool Start(const FString& Url);
    // Stops the thread, detaches and closes the websocket, closes the socket. Safe to repeat.
    virtual void Shutdown();

    // The relay thread's body.
    uint32 Run();
    void Stop() { bRunning.exchange(0); }

    void OnConnected();
    void OnConnectionError(const FString& Text);
    void OnClosed(int32 StatusCode, const FString& Reason, bool bWasClean);
    void OnBinaryMessage(const void* Data, size_t Size, bool bIsLastFragment);

    FSocket* Socket = nullptr;
    int32 LocalPort = 0;
    std::shared_ptr<IWebSocket> WebSocket;
    std::unique_ptr<std::thread> Thread;
    std::atomic<int32> bRunning{0};
    std::atomic<int32> bConnected{0};
    std::atomic<int32> bFailed{0};
    FString Error;
    std::mutex Lock;
    std::shared_ptr<FInternetAddr> Peer;
    TArray<uint8> Pending;

protected:
    void Fail(const FString& Text);

private:
    // Sends every datagram waiting on the socket; with bWhileRunning only until the relay stops.
    void ForwardQueued(TArray<uint8>& Buffer, bool bWhileRunning);

    // The message being assembled grew past one datagram: drop the rest of it.
    bool bDiscarding = false;
};
