// Websocket client for "ws://" and "wss://" URLs.
//
// Threading: connecting, reading and writing run on one network thread owned by the module.
// Every event is queued there and delivered on the game thread by FWebSocketsModule::PumpEvents,
// which the core ticker runs every frame (tests without a main loop call it themselves); an event
// for a websocket that has been released is dropped. Send and Close may be called from any thread.
//
// Binary messages are delivered in pieces as they arrive: each event carries some bytes of one
// message and whether they end it, so a receiver bounds what it assembles. Text messages are
// ignored. A connection that drops without a close frame reports closed with 1006 and the
// network's error text. A secure websocket verifies the server's certificate chain against the
// system's trusted certificates (SSL_CERT_FILE and SSL_CERT_DIR add others) and checks that the
// certificate names the URL's host (a DNS name or an IP address).
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/String.h"

// A list of handlers for one event; handles let an owner remove what it added.
template <typename... Args>
class TWebSocketEvent {
public:
    using FHandler = std::function<void(Args...)>;

    uint64 Add(FHandler Handler) {
        std::lock_guard<std::mutex> Guard(Lock);
        Handlers.Add({++LastHandle, std::move(Handler)});
        return LastHandle;
    }
    void Remove(uint64 Handle) {
        std::lock_guard<std::mutex> Guard(Lock);
        Handlers.RemoveAll([Handle](const FEntry& E) { return E.Handle == Handle; });
    }
    void Clear() {
        std::lock_guard<std::mutex> Guard(Lock);
        Handlers.Empty();
    }
    // Runs a copy of the list, so a handler may remove handlers or release the websocket.
    void Broadcast(Args... A) const {
        TArray<FEntry> Copy;
        {
            std::lock_guard<std::mutex> Guard(Lock);
            Copy = Handlers;
        }
        for (const FEntry& E : Copy) E.Handler(A...);
    }

private:
    struct FEntry {
        uint64 Handle;
        FHandler Handler;
    };
    mutable std::mutex Lock;
    TArray<FEntry> Handlers;
    uint64 LastHandle = 0;
};

class IWebSocket {
public:
    using FConnectedEvent = TWebSocketEvent<>;
    using FConnectionErrorEvent = TWebSocketEvent<const FString&>;
    // Status code, reason, whether the close handshake completed.
    using FClosedEvent = TWebSocketEvent<int32, const FString&, bool>;
    // Data, size, whether this piece ends the message.
    using FBinaryMessageEvent = TWebSocketEvent<const void*, size_t, bool>;

    virtual ~IWebSocket() = default;
    virtual void Connect() = 0;
    virtual void Close(int32 Code = 1000, const FString& Reason = FString()) = 0;
    virtual bool IsConnected() const = 0;
    // Queues one message; dropped when not connected or when too much is already queued.
    virtual void Send(const void* Data, size_t Size, bool bIsBinary) = 0;

    FConnectedEvent& OnConnected() { return ConnectedEvent; }
    FConnectionErrorEvent& OnConnectionError() { return ConnectionErrorEvent; }
    FClosedEvent& OnClosed() { return ClosedEvent; }
    FBinaryMessageEvent& OnBinaryMessage() { return BinaryMessageEvent; }

protected:
    FConnectedEvent ConnectedEvent;
    FConnectionErrorEvent ConnectionErrorEvent;
    FClosedEvent ClosedEvent;
    FBinaryMessageEvent BinaryMessageEvent;
};

// The parts of a websocket URL: scheme://host[:port][/target]; IPv6 hosts in brackets.
struct FWebSocketUrl {
    bool bSecure = false;
    FString Host;
    int32 Port = 0;
    FString Target = "/";

    // False for another scheme, an empty host, a bad port or control characters.
    static bool Parse(const FString& Url, FWebSocketUrl& Out);
};

class FWebSocketsModule {
public:
    static FWebSocketsModule& Get();
    // Protocol, when not empty, is offered in the Sec-WebSocket-Protocol header. An invalid URL
    // yields a websocket whose Connect reports a connection error.
    std::shared_ptr<IWebSocket> CreateWebSocket(const FString& Url, const FString& Protocol = FString(),
                                                const TMap<FString, FString>& UpgradeHeaders = {});
    // Delivers the queued events on the calling thread; returns how many ran.
    int32 PumpEvents();
};
