// All of the websocket client's Boost.Beast code lives in this file: it compiles slowly.
#include "engine/net/WebSocket.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Ticker.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// The most one read adds to the buffer; longer messages reach the handlers in several pieces.
constexpr size_t ReadPieceSize = 65536;
// 8 MiB (8388608 bytes) of messages waiting to be sent, including the one being written.
constexpr size_t MaxQueuedSendBytes = 8u << 20;
// Shared by all TCP tries and the TLS handshake; the name lookup before them is not counted.
constexpr std::chrono::seconds ConnectTimeout(30);
constexpr std::chrono::milliseconds ExitGrace(500);
// Each TCP connect try lasts this long, so that a SYN goes out every second or so: the system's own
// backoff would wait up to 16 s, long after a network that came back.
constexpr std::chrono::seconds ConnectTryTimeout(1);

// The module's network thread and the queue of events for the game thread.
class FNetworkThread {
public:
    FNetworkThread()
        : Io(new asio::io_context), Work(asio::make_work_guard(*Io)), Thread([this] {
              Io->run();
              std::lock_guard<std::mutex> Guard(DoneLock);
              bDone = true;
              DoneSignal.notify_all();
          }) {}
    ~FNetworkThread() {
        // At exit, sends and closes already asked for get a moment to finish (a relay's last
        // datagrams, its close frame); connections still open are cut after that.
        Work.reset();
        {
            std::unique_lock<std::mutex> Guard(DoneLock);
            // The predicate covers a thread that finished before the wait began, whose signal
            // would otherwise be missed.
            DoneSignal.wait_for(Guard, ExitGrace, [this] { return bDone; });
        }
        // Makes run() return even with operations still pending, so the join below does not wait
        // for open connections.
        Io->stop();
        Thread.join();
        // The context is left alive: websockets released after exit must not touch freed memory.
    }

    asio::io_context& GetIo() { return *Io; }

    // Called from the network thread, and from the thread that calls Connect when the URL is
    // invalid.
    void PushEvent(std::function<void()> Event) {
        std::lock_guard<std::mutex> Guard(EventLock);
        Events.push_back(std::move(Event));
    }
    // Takes the whole queue in one swap and runs it without the lock, so handlers may push events
    // and the network thread is not held up. Events pushed meanwhile wait for the next Pump.
    // Returns how many ran.
    int32 Pump() {
        std::deque<std::function<void()>> Ready;
        {
            std::lock_guard<std::mutex> Guard(EventLock);
            Ready.swap(Events);
        }
        for (auto& Event : Ready) Event();
        return static_cast<int32>(Ready.size());
    }

private:
    asio::io_context* Io;
    asio::executor_work_guard<asio::io_context::executor_type> Work;
    std::mutex EventLock;
    std::deque<std::function<void()>> Events;
    std::mutex DoneLock;
    std::condition_variable DoneSignal;
    bool bDone = false;
    // Declared last so that the locks, the signal, bDone and the context exist before the thread
    // starts using them.
    std::thread Thread;
};

// The thread starts with the first call and is shared by every websocket.
FNetworkThread& Network() {
    static FNetworkThread Instance;
    return Instance;
}

// A literal address takes a different certificate check than a name and sends no server name in
// the TLS hello.
bool IsIpLiteral(const FString& Host) {
    boost::system::error_code Error;
    asio::ip::make_address(Host, Error);
    return !Error;
}

// Why the server's certificate was refused, in words a player or operator can act on.
FString DescribeCertificateError(long Code, const FString& Host) {
    switch (Code) {
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return FString::Printf("host name mismatch: the server's certificate is not made out to %s",
                                   *Host);
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            return "unknown issuer: the server's certificate is not signed by an authority this machine "
                   "trusts";
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "expired: the server's certificate is out of date";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "not yet valid: the server's certificate starts later (is this machine's clock right?)";
        default:
            return FString(X509_verify_cert_error_string(Code));
    }
}

class FClientWebSocket;

// One connection; lives on the network thread and keeps itself alive through its pending work.
class FSessionBase {
public:
    virtual ~FSessionBase() = default;
    virtual void Start() = 0;
    virtual void Write(std::shared_ptr<std::vector<uint8>> Data, bool bBinary) = 0;
    virtual void Close(int32 Code, FString Reason) = 0;
    // The owner is gone: close without events.
    virtual void Abandon() = 0;
};

// The caller's side of a connection. It holds the session and posts each request to the network
// thread, while the session holds this object weakly and answers through queued events. Neither
// side therefore keeps the other alive in a cycle. It must be owned by a shared_ptr, because
// Connect uses weak_from_this.
class FClientWebSocket : public IWebSocket, public std::enable_shared_from_this<FClientWebSocket> {
public:
    FClientWebSocket(FString InUrl, FString InProtocol, TMap<FString, FString> InHeaders)
        : Url(std::move(InUrl)), Protocol(std::move(InProtocol)), Headers(std::move(InHeaders)) {}
    ~FClientWebSocket() override {
        // The posted lambda holds its own reference, so the session lives on to close the
        // connection after this object is gone.
        if (Session) asio::post(Network().GetIo(), [S = Session] { S->Abandon(); });
    }

    void Connect() override;
    void Close(int32 Code, const FString& Reason) override {
        std::lock_guard<std::mutex> Guard(SessionLock);
        // Before Connect there is no session and the call does nothing. Otherwise the outcome
        // arrives later as an event.
        if (Session) asio::post(Network().GetIo(), [S = Session, Code, Reason] { S->Close(Code, Reason); });
    }
    bool IsConnected() const override { return bConnected.load(); }
    void Send(const void* Data, size_t Size, bool bIsBinary) override {
        // Data sent before the connection opens or after it ends is dropped without an event.
        if (!bConnected.load()) return;
        // The bytes are copied because the write happens later on the network thread, when the
        // caller's buffer may be gone.
        auto Copy = std::make_shared<std::vector<uint8>>(static_cast<const uint8*>(Data),
                                                         static_cast<const uint8*>(Data) + Size);
        std::lock_guard<std::mutex> Guard(SessionLock);
        if (Session)
            asio::post(Network().GetIo(), [S = Session, Copy, bIsBinary] { S->Write(Copy, bIsBinary); });
    }

    const FString& GetProtocol() const { return Protocol; }
    const TMap<FString, FString>& GetHeaders() const { return Headers; }
    // Written by the session on the network thread and read by callers on theirs, hence atomic.
    std::atomic<bool> bConnected{false};

private:
    FString Url;
    FString Protocol;
    TMap<FString, FString> Headers;
    // Guards the Session pointer between Connect, Close and Send; the session's own state needs no
    // lock, as it is used on the network thread.
    std::mutex SessionLock;
    std::shared_ptr<FSessionBase> Session;
};

// Queues Fn to run on the game thread against the websocket, if it still exists then.
template <typename F>
void Emit(const std::weak_ptr<FClientWebSocket>& Owner, F&& Fn) {
    Network().PushEvent([Owner, Fn = std::forward<F>(Fn)]() mutable {
        // The locked pointer also keeps the websocket alive until Fn returns, even if a handler
        // releases the last other reference.
        if (auto Socket = Owner.lock()) Fn(*Socket);
    });
}

// Runs one connection as a chain of handlers: resolve, TCP connect, TLS handshake when bSecure,
// websocket upgrade, then a read that starts the next read. Three flags steer it. bOpen holds
// between the upgrade and the end, bClosing means a close handshake has started, and bFinished
// means the last event is queued or no longer wanted. Handlers check bFinished because an
// operation may complete after the session is over.
template <bool bSecure>
class TSession : public FSessionBase, public std::enable_shared_from_this<TSession<bSecure>> {
    using FStream = std::conditional_t<bSecure, websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                                       websocket::stream<beast::tcp_stream>>;

public:
    TSession(std::weak_ptr<FClientWebSocket> InOwner, FWebSocketUrl InUrl, FString InProtocol,
             TMap<FString, FString> InHeaders)
        : Owner(std::move(InOwner)),
          Url(std::move(InUrl)),
          Protocol(std::move(InProtocol)),
          Headers(std::move(InHeaders)),
          Context(ssl::context::tls_client),
          Resolver(Network().GetIo()),
          Ws(MakeStream()) {}

    void Start() override {
        Resolver.async_resolve(
            std::string(Url.Host), std::to_string(Url.Port),
            [Self = this->shared_from_this()](beast::error_code Error, tcp::resolver::results_type Results) {
                Self->OnResolved(Error, Results);
            });
    }

    void Write(std::shared_ptr<std::vector<uint8>> Data, bool bBinary) override {
        // A message that would pass the limit is dropped whole, never cut. With 8388000 bytes
        // queued, one of 608 bytes still fits and one of 609 does not.
        if (!bOpen || bClosing || QueuedBytes + Data->size() > MaxQueuedSendBytes) return;
        QueuedBytes += Data->size();
        Writes.push_back({std::move(Data), bBinary});
        // Beast allows one write at a time. A size above 1 means a write is in flight, and its
        // handler will go on to this message.
        if (Writes.size() == 1) WriteNext();
    }

    void Close(int32 Code, FString Reason) override {
        if (bFinished || bClosing) return;
        // A close during resolve, connect or handshake is reported as a connection error, since
        // OnConnected was never sent.
        if (!bOpen) {
            Finish([](FClientWebSocket& S) {
                S.OnConnectionError().Broadcast("closed before the connection was made");
            });
            // Operations still pending then complete, find bFinished set and add no second event.
            beast::get_lowest_layer(Ws).close();
            return;
        }
        // From here new writes are refused and read errors are left for the close handler to
        // report.
        bClosing = true;
        Ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(Code), std::string(Reason)),
                       [Self = this->shared_from_this(), Code, Reason](beast::error_code E) {
                           const bool bClean = !E;
                           // The event carries the code and reason the caller gave, not those in
                           // the server's reply; bClean tells whether the close handshake
                           // succeeded.
                           Self->Finish([Code, Reason, bClean](FClientWebSocket& S) {
                               S.OnClosed().Broadcast(Code, Reason, bClean);
                           });
                           beast::get_lowest_layer(Self->Ws).close();
                       });
    }

    void Abandon() override {
        // The earlier value is kept because the next line overwrites it, and a session that had
        // already ended needs no second close.
        const bool bWasFinished = bFinished;
        bFinished = true;                      // no more events
        if (bWasFinished || bClosing) return;  // over already, or a close is under way
        if (bOpen) {
            bClosing = true;
            // An open connection still gets a close frame, so the server sees an orderly end
            // rather than a lost peer.
            Ws.async_close(websocket::close_code::normal,
                           [Self = this->shared_from_this()](beast::error_code) {
                               beast::get_lowest_layer(Self->Ws).close();
                           });
        } else {
            // Either the lookup or the socket may be the step in progress, so both are stopped.
            Resolver.cancel();
            beast::get_lowest_layer(Ws).close();
        }
    }

private:
    // Runs in the constructor's initializer list. The verify mode is set before the stream is made
    // because OpenSSL copies it from the context into each new connection; set afterwards, it
    // would not apply to this one.
    FStream MakeStream() {
        if constexpr (bSecure) {
            Context.set_verify_mode(ssl::verify_peer);
            Context.set_default_verify_paths();
            return FStream(Network().GetIo(), Context);
        } else {
            return FStream(Network().GetIo());
        }
    }

    void Fail(const beast::error_code& Error, const char* Step) {
        Fail(FString::Printf("%s: %s", Step, Error.message().c_str()));
    }
    void Fail(FString Text) {
        // Keeps the first cause: errors that follow from closing the socket are not reported.
        if (bFinished) return;
        Finish([Text = std::move(Text)](FClientWebSocket& S) { S.OnConnectionError().Broadcast(Text); });
        beast::get_lowest_layer(Ws).close();
    }

    void FailHandshake(const beast::error_code& Error) {
        if constexpr (bSecure) {
            // The handshake error alone says little about a refused certificate, so OpenSSL's
            // verify result supplies the reason. Other failures, such as a reset connection, leave
            // it at X509_V_OK and use the general text.
            const long Verify = SSL_get_verify_result(Ws.next_layer().native_handle());
            if (Verify != X509_V_OK)
                return Fail(FString::Printf("TLS handshake: certificate verify failed (%s)",
                                            *DescribeCertificateError(Verify, Url.Host)));
        }
        Fail(Error, "TLS handshake");
    }

    // Marks the session over and queues its last event.
    template <typename F>
    void Finish(F&& Fn) {
        if (bFinished) return;
        bFinished = true;
        bOpen = false;
        // Cleared at once rather than with the event, so Send stops accepting data before the game
        // thread has seen the end. IsConnected can thus be false shortly before OnClosed is
        // broadcast.
        if (auto S = Owner.lock()) S->bConnected = false;
        Emit(Owner, std::forward<F>(Fn));
    }

    void OnResolved(beast::error_code Error, tcp::resolver::results_type Results) {
        if (bFinished) return;
        if (Error) return Fail(Error, "resolve");
        // Kept so that repeated tries use the same addresses without another lookup.
        Endpoints = std::move(Results);
        ConnectDeadline = std::chrono::steady_clock::now() + ConnectTimeout;
        TryConnect();
    }

    void TryConnect() {
        const auto Left = ConnectDeadline - std::chrono::steady_clock::now();
        beast::get_lowest_layer(Ws).expires_after(
            std::min<std::chrono::steady_clock::duration>(ConnectTryTimeout, Left));
        beast::get_lowest_layer(Ws).async_connect(
            Endpoints, [Self = this->shared_from_this()](beast::error_code E, const tcp::endpoint&) {
                Self->OnTcpConnected(E);
            });
    }

    void OnTcpConnected(beast::error_code Error) {
        if (bFinished) return;
        // Unanswered: try again with a fresh SYN until the connect time is up.
        if (Error == beast::error::timeout && std::chrono::steady_clock::now() < ConnectDeadline)
            return TryConnect();
        // Errors other than a timeout, such as a refused connection, are not retried.
        if (Error) return Fail(Error, "connect");
        // The TLS handshake gets what is left of the same period: after 5 s of TCP tries, 25 s
        // remain.
        beast::get_lowest_layer(Ws).expires_at(ConnectDeadline);
        if constexpr (bSecure) {
            SSL* Handle = Ws.next_layer().native_handle();
            const std::string Host(Url.Host);
            if (IsIpLiteral(Url.Host)) {
                // The certificate must list this address; TLS server names do not allow literal
                // addresses, so none is sent.
                X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(Handle), Host.c_str());
            } else {
                // The server name lets a host that serves several sites choose the right
                // certificate. The next call makes verification compare the name; without it a
                // valid certificate issued for another host would pass.
                SSL_set_tlsext_host_name(Handle, Host.c_str());
                SSL_set1_host(Handle, Host.c_str());
            }
            Ws.next_layer().async_handshake(ssl::stream_base::client,
                                            [Self = this->shared_from_this()](beast::error_code E) {
                                                if (E) return Self->FailHandshake(E);
                                                Self->Upgrade();
                                            });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        if (bFinished) return;
        // The websocket layer has its own timers. The TCP deadline must be off, or it would cut
        // the connection once the connect time ran out.
        beast::get_lowest_layer(Ws).expires_never();
        websocket::stream_base::timeout Timeouts =
            websocket::stream_base::timeout::suggested(beast::role_type::client);
        Ws.set_option(Timeouts);
        // Zero removes the message size limit. Messages are handed on piece by piece, so a long
        // one does not pile up in Buffer.
        Ws.read_message_max(0);
        Ws.set_option(websocket::stream_base::decorator(
            [Protocol = Protocol, Headers = Headers](websocket::request_type& Request) {
                Request.set(beast::http::field::user_agent, "Icebound");
                if (!Protocol.IsEmpty())
                    Request.set(beast::http::field::sec_websocket_protocol, std::string(Protocol));
                // Set after the fields above, so a caller's header of the same name replaces them.
                for (const auto& Pair : Headers) Request.set(std::string(Pair.Key), std::string(Pair.Value));
            }));
        // A port is named in the Host header when it is not the scheme's own: wss on 443 sends the
        // bare host, wss on 8443 adds ":8443".
        const bool bDefaultPort = Url.Port == (bSecure ? 443 : 80);
        const std::string HostHeader =
            bDefaultPort ? std::string(Url.Host) : std::string(Url.Host) + ":" + std::to_string(Url.Port);
        Ws.async_handshake(HostHeader, std::string(Url.Target),
                           [Self = this->shared_from_this()](beast::error_code E) {
                               if (E) return Self->Fail(E, "websocket handshake");
                               Self->OnOpen();
                           });
    }

    void OnOpen() {
        if (bFinished) return;
        bOpen = true;
        // Set before the event is queued, so an OnConnected handler can send at once.
        if (auto S = Owner.lock()) S->bConnected = true;
        Emit(Owner, [](FClientWebSocket& S) { S.OnConnected().Broadcast(); });
        ReadNext();
    }

    // A read is kept pending while the session is open, even if no data is expected, because Beast
    // answers pings and notices the server's close frame while reading.
    void ReadNext() {
        Ws.async_read_some(
            Buffer, ReadPieceSize,
            [Self = this->shared_from_this()](beast::error_code E, size_t) { Self->OnRead(E); });
    }

    void OnRead(beast::error_code Error) {
        if (bFinished) return;
        if (Error && bClosing) return;  // the close handler reports the end
        if (Error) {
            // The server's close frame arrived: its code and reason are passed on and the close
            // counts as clean.
            if (Error == websocket::error::closed) {
                const websocket::close_reason Reason = Ws.reason();
                const int32 Code = Reason.code;
                const FString Text(std::string(Reason.reason.c_str()));
                Finish([Code, Text](FClientWebSocket& S) { S.OnClosed().Broadcast(Code, Text, true); });
            } else {
                const FString Text(Error.message());
                // 1006 is the protocol's code for a connection lost without a close frame; it is
                // produced locally and not sent over the wire.
                Finish([Text](FClientWebSocket& S) { S.OnClosed().Broadcast(1006, Text, false); });
            }
            beast::get_lowest_layer(Ws).close();
            return;
        }
        // Text messages are read and discarded without an event.
        if (Ws.got_binary()) {
            const auto* Bytes = static_cast<const uint8*>(Buffer.data().data());
            // Copied because Buffer is reused by the next read before the game thread handles the
            // event.
            std::vector<uint8> Piece(Bytes, Bytes + Buffer.size());
            // Tells the handler when a message is complete: one of 150000 bytes takes at least
            // three pieces, and the last has bLast set.
            const bool bLast = Ws.is_message_done();
            Emit(Owner, [Piece = std::move(Piece), bLast](FClientWebSocket& S) {
                S.OnBinaryMessage().Broadcast(Piece.data(), Piece.size(), bLast);
            });
        }
        Buffer.consume(Buffer.size());
        ReadNext();
    }

    void WriteNext() {
        Ws.binary(Writes.front().second);
        // The buffer only refers to the bytes, so the message stays at the front of Writes until
        // the handler removes it.
        Ws.async_write(asio::buffer(*Writes.front().first),
                       [Self = this->shared_from_this()](beast::error_code E, size_t) {
                           Self->QueuedBytes -= Self->Writes.front().first->size();
                           Self->Writes.pop_front();
                           // A write error also fails the pending read, which reports it.
                           if (E || Self->bFinished) {
                               Self->Writes.clear();
                               Self->QueuedBytes = 0;
                               return;
                           }
                           if (!Self->Writes.empty()) Self->WriteNext();
                       });
    }

    std::weak_ptr<FClientWebSocket> Owner;
    FWebSocketUrl Url;
    FString Protocol;
    TMap<FString, FString> Headers;
    ssl::context Context;
    tcp::resolver Resolver;
    tcp::resolver::results_type Endpoints;
    std::chrono::steady_clock::time_point ConnectDeadline;
    // Must stay below Context and Resolver: members are built in declaration order, and MakeStream
    // configures Context before making the stream.
    FStream Ws;
    beast::flat_buffer Buffer;
    std::deque<std::pair<std::shared_ptr<std::vector<uint8>>, bool>> Writes;
    size_t QueuedBytes = 0;
    bool bOpen = false;
    bool bClosing = false;
    bool bFinished = false;
};

void FClientWebSocket::Connect() {
    std::lock_guard<std::mutex> Guard(SessionLock);
    // A websocket connects once; later calls do nothing, even after the connection has ended.
    if (Session) return;
    FWebSocketUrl Parsed;
    if (!FWebSocketUrl::Parse(Url, Parsed)) {
        const FString Text = "invalid websocket URL";
        // Reported through the queue like other failures, so handlers run from Pump and not inside
        // Connect. Session stays null, so calling Connect again reports the error again.
        Emit(weak_from_this(), [Text](FClientWebSocket& S) { S.OnConnectionError().Broadcast(Text); });
        return;
    }
    if (Parsed.bSecure)
        Session = std::make_shared<TSession<true>>(weak_from_this(), Parsed, Protocol, Headers);
    else
        Session = std::make_shared<TSession<false>>(weak_from_this(), Parsed, Protocol, Headers);
    asio::post(Network().GetIo(), [S = Session] { S->Start(); });
}

}  // namespace

bool FWebSocketUrl::Parse(const FString& Url, FWebSocketUrl& Out) {
    FWebSocketUrl Result;
    FString Rest;
    if (Url.StartsWith("wss://", ESearchCase::IgnoreCase)) {
        Result.bSecure = true;
        Rest = Url.Mid(6);
    } else if (Url.StartsWith("ws://", ESearchCase::IgnoreCase)) {
        Rest = Url.Mid(5);
    } else {
        return false;
    }
    for (const char C : Rest)
        if (static_cast<unsigned char>(C) <= 0x20 || C == 0x7f) return false;

    const size_t Slash = Rest.find_first_of("/?#");
    FString Authority = Slash == std::string::npos ? Rest : FString(Rest.substr(0, Slash));
    if (Slash != std::string::npos) {
        Result.Target = Rest.substr(Slash);
        if (Result.Target[0] != '/') Result.Target = "/" + Result.Target;
        const size_t Hash = Result.Target.find('#');
        if (Hash != std::string::npos) Result.Target.resize(Hash);
    }
    if (Authority.Contains("@")) return false;  // no credentials in URLs

    FString PortText;
    // An IPv6 address needs brackets to set its colons apart from the port's: "[::1]:9000" gives
    // host "::1" and port 9000.
    if (Authority.StartsWith("[")) {
        const size_t Close = Authority.find(']');
        if (Close == std::string::npos) return false;
        Result.Host = Authority.substr(1, Close - 1);
        FString After = Authority.substr(Close + 1);
        if (!After.IsEmpty()) {
            if (After[0] != ':') return false;
            PortText = After.Mid(1);
            if (PortText.IsEmpty()) return false;
        }
    } else {
        // Without brackets the first colon starts the port, so "::1" is refused for its empty host
        // and "fe80::1" for the non-digit in ":1".
        const size_t Colon = Authority.find(':');
        Result.Host = Authority.substr(0, Colon);
        if (Colon != std::string::npos) {
            PortText = Authority.substr(Colon + 1);
            if (PortText.IsEmpty()) return false;
        }
    }
    if (Result.Host.IsEmpty()) return false;
    Result.Port = Result.bSecure ? 443 : 80;
    if (!PortText.IsEmpty()) {
        // Five digits keep the sum at 99999 or less, so it cannot overflow before the range check.
        // "00080" is read as 80, while "000080" is refused.
        if (PortText.Len() > 5) return false;
        int32 Port = 0;
        for (const char C : PortText) {
            if (C < '0' || C > '9') return false;
            Port = Port * 10 + (C - '0');
        }
        if (Port < 1 || Port > 65535) return false;
        Result.Port = Port;
    }
    Out = Result;
    return true;
}

FWebSocketsModule& FWebSocketsModule::Get() {
    // Both statics are set up on the first call, so the pump is registered once however often Get
    // is called.
    static FWebSocketsModule Module;
    // The main loop ticks the core ticker on the game thread; that is where events are delivered.
    static const FTSTicker::FDelegateHandle Pump = FTSTicker::GetCoreTicker().AddTicker([](float) {
        Network().Pump();
        // Returning true keeps the ticker registered for the next frame.
        return true;
    });
    (void)Pump;
    return Module;
}

std::shared_ptr<IWebSocket> FWebSocketsModule::CreateWebSocket(const FString& Url, const FString& Protocol,
                                                               const TMap<FString, FString>& UpgradeHeaders) {
    // Nothing touches the network until Connect, which leaves the caller time to bind handlers.
    return std::make_shared<FClientWebSocket>(Url, Protocol, UpgradeHeaders);
}

// Delivers waiting events at once on the calling thread, from the same queue the ticker empties,
// so an event is not delivered twice.
int32 FWebSocketsModule::PumpEvents() { return Network().Pump(); }
