// All of the streamer's Boost.Beast code lives in this file: it compiles slowly.
#include "engine/stream/StreamServer.h"

#include <bitset>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/stream/StreamPage.h"
#include "engine/stream/ViewerMessage.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {
// Set once when a connection starts, so it covers the TLS handshake, the request and a plain
// answer together, not each on its own. The websocket handshake gets a fresh period of the same
// length.
constexpr std::chrono::seconds RequestTimeout(10);
// Beast pings a quiet viewer before this runs out, so someone who only watches stays connected as
// long as the browser answers.
constexpr std::chrono::seconds ViewerIdleTimeout(20);
constexpr uint32 MaxRequestHeaderBytes = 8192;
constexpr int32 MaxPendingConnections = 32;

// Hides whether a session runs over TLS, so that one list can hold both instantiations of
// TViewerSession.
class IViewerLink {
public:
    virtual ~IViewerLink() = default;
    virtual void SendFrame(const FJpegFrame& Frame) = 0;
};

std::string Describe(const tcp::socket& Socket) {
    // The error-code overload matters: the peer may already have hung up, and the other one would
    // throw.
    boost::system::error_code E;
    const tcp::endpoint Remote = Socket.remote_endpoint(E);
    return E ? std::string("unknown peer")
             : Remote.address().to_string() + ":" + std::to_string(Remote.port());
}

// The host name of a Host header ("127.0.0.1:8880", "[::1]:8880", "localhost").
std::string HostName(beast::string_view Host) {
    // "[::1]:8880" has its bracket at 4, so the three characters from 1 on give "::1". Without a
    // closing bracket the result is empty, which IsLoopbackName turns down.
    if (!Host.empty() && Host.front() == '[') {
        const size_t Close = Host.find(']');
        return Close == beast::string_view::npos ? std::string() : std::string(Host.substr(1, Close - 1));
    }
    // Without a colon rfind gives npos and the whole string is kept, as for "localhost".
    return std::string(Host.substr(0, Host.rfind(':')));
}

bool IsLoopbackName(const std::string& Name) {
    if (beast::iequals(Name, "localhost")) return true;
    boost::system::error_code E;
    // Parses only and looks nothing up, so a host name other than localhost is turned down even if
    // it resolves to a loopback address.
    const asio::ip::address Address = asio::ip::make_address(Name, E);
    return !E && Address.is_loopback();
}
}  // namespace

// What the server's methods, the accept loop and the sessions share. One network thread runs all
// the handlers, so the counters and Links need no lock. ViewerNames is also read by callers on
// other threads and has ViewerLock; the frame size and the sent count are atomics. IoLock guards
// the existence of Io, so that nothing is posted to a context that Shutdown is destroying.
struct FStreamServer::FState {
    FStreamerOptions Options;
    ssl::context Tls{ssl::context::tls_server};
    bool bSecure = false;
    bool bLoopback = true;
    int32 Port = 0;

    // Network thread only.
    int32 Pending = 0;      // connections that are not viewers (yet)
    int32 ViewerSlots = 0;  // viewers, and upgrades on their way to be one
    int32 NextViewerNumber = 1;
    std::vector<std::weak_ptr<IViewerLink>> Links;

    mutable std::mutex ViewerLock;
    TArray<FString> ViewerNames;
    std::atomic<int32> FrameWidth{MaxViewerCoordinate};
    std::atomic<int32> FrameHeight{MaxViewerCoordinate};
    std::atomic<uint64> FramesSent{0};

    // The context goes before the rest: its handlers hold sessions that tidy up in the members above.
    std::mutex IoLock;
    std::unique_ptr<asio::io_context> Io;
    std::unique_ptr<tcp::acceptor> Acceptor;
    std::thread Thread;

    void Accept();
    void Shutdown();
    ~FState() { Shutdown(); }
};

namespace {

// One connection: an HTTP request, then, for a websocket upgrade on "/stream", a viewer.
template <bool bSecure>
class TViewerSession : public IViewerLink, public std::enable_shared_from_this<TViewerSession<bSecure>> {
    using FLayer = std::conditional_t<bSecure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    template <typename... Args>
    TViewerSession(FStreamServer::FState& InState, std::string InPeer, Args&&... StreamArgs)
        : State(InState), Peer(std::move(InPeer)), Ws(std::forward<Args>(StreamArgs)...) {
        // Taken back exactly once: by OnOpen when the connection becomes a viewer, otherwise by
        // Finish.
        ++State.Pending;
    }
    // Shutdown destroys waiting handlers without running them, so End may not have been called;
    // after an End this does nothing.
    ~TViewerSession() override { Finish(); }

    // Kept apart from the constructor because shared_from_this needs an owning shared_ptr. From
    // here on the handlers of pending operations own the session, and it dies when the last of
    // them is gone.
    void Start() {
        beast::get_lowest_layer(Ws).expires_after(RequestTimeout);
        if constexpr (bSecure) {
            Ws.next_layer().async_handshake(ssl::stream_base::server,
                                            [Self = this->shared_from_this()](beast::error_code E) {
                                                if (E) return Self->End("TLS handshake: " + E.message());
                                                Self->ReadRequest();
                                            });
        } else {
            ReadRequest();
        }
    }

    // Beast allows one write at a time per stream. If pictures 5, 6 and 7 arrive while 4 is being
    // written, 7 goes out next and 5 and 6 are skipped, so a slow viewer loses pictures but does
    // not fall behind.
    void SendFrame(const FJpegFrame& Frame) override {
        if (!bViewer || bEnded) return;
        if (bWriting) {
            Waiting = Frame;  // only the newest waits
            return;
        }
        Write(Frame);
    }

private:
    void ReadRequest() {
        // The parser is a member because OnRequest and Respond still refer to its request after
        // the read. With empty_body, a request that carries a body ends in an error.
        Parser.emplace();
        Parser->header_limit(MaxRequestHeaderBytes);
        http::async_read(Ws.next_layer(), Buffer, *Parser,
                         [Self = this->shared_from_this()](beast::error_code E, size_t) {
                             if (E) return Self->End("request: " + E.message());
                             Self->OnRequest();
                         });
    }

    // Decides what the connection becomes. The Host check comes first and covers pages and
    // upgrades alike; an upgrade that passes its own checks goes on to OnOpen, and every other
    // path ends in Respond, which closes the connection.
    void OnRequest() {
        const http::request<http::empty_body>& Request = Parser->get();
        const beast::string_view Target = Request.target();
        // Cuts off the query: "/viewer.js?v=2" becomes "/viewer.js". Without a question mark the
        // whole target stays.
        const beast::string_view Path = Target.substr(0, Target.find('?'));
        const beast::string_view Host = Request[http::field::host];
        // Applies only when listening on a loopback address. A missing Host header reads as empty
        // and is refused.
        if (State.bLoopback && !IsLoopbackName(HostName(Host)))
            return Respond(http::status::forbidden, "text/plain",
                           "this stream answers on its loopback address\n");
        if (websocket::is_upgrade(Request)) {
            if (Path != "/stream") return Respond(http::status::not_found, "text/plain", "not found\n");
            // A browser says which page opened the websocket: only the stream's own page may.
            const beast::string_view Origin = Request[http::field::origin];
            const std::string Own = std::string(bSecure ? "https://" : "http://") + std::string(Host);
            if (!Origin.empty() && !beast::iequals(Origin, Own))
                return Respond(http::status::forbidden, "text/plain", "foreign origin\n");
            // Compares slots, not open viewers, so upgrades still in progress count: with a limit
            // of 2 and two handshakes under way, a third request is refused.
            if (State.ViewerSlots >= State.Options.MaxViewers) {
                UE_LOG(LogStream, Warning, "Stream %s: refused %s, %d viewers already watch",
                       *State.Options.Id, Peer.c_str(), State.Options.MaxViewers);
                return Respond(http::status::service_unavailable, "text/plain", "too many viewers\n");
            }
            ++State.ViewerSlots;
            // Tells Finish to give the slot back, even when the handshake fails before OnOpen.
            bSlot = true;
            // The websocket layer has its own timeouts, set below; the timer from Start would
            // otherwise cut off the viewer after ten seconds.
            beast::get_lowest_layer(Ws).expires_never();
            websocket::stream_base::timeout Timeouts{};
            Timeouts.handshake_timeout = RequestTimeout;
            Timeouts.idle_timeout = ViewerIdleTimeout;
            Timeouts.keep_alive_pings = true;
            Ws.set_option(Timeouts);
            Ws.read_message_max(MaxViewerMessageSize);
            Ws.binary(true);
            Ws.async_accept(Request, [Self = this->shared_from_this()](beast::error_code E) {
                if (E) return Self->End("websocket handshake: " + E.message());
                Self->OnOpen();
            });
            return;
        }
        if (Request.method() != http::verb::get)
            return Respond(http::status::method_not_allowed, "text/plain", "only GET\n");
        if (Path == "/") return Respond(http::status::ok, "text/html; charset=utf-8", GetViewerPageHtml());
        if (Path == "/viewer.js")
            return Respond(http::status::ok, "text/javascript; charset=utf-8", GetViewerPageScript());
        Respond(http::status::not_found, "text/plain", "not found\n");
    }

    void Respond(http::status Status, const char* Type, const std::string& Body) {
        // Held by the completion handler, because async_write uses the message until it is done.
        auto Response = std::make_shared<http::response<http::string_body>>(Status, Parser->get().version());
        Response->set(http::field::content_type, Type);
        Response->set(http::field::cache_control, "no-store");
        Response->set("X-Content-Type-Options", "nosniff");
        Response->set("X-Frame-Options", "DENY");
        Response->set("Content-Security-Policy",
                      "default-src 'none'; script-src 'self'; connect-src 'self'; img-src 'self' blob:; "
                      "style-src 'unsafe-inline'; frame-ancestors 'none'");
        Response->body() = Body;
        // Works out the Content-Length from the body, so it must follow the body's assignment.
        Response->prepare_payload();
        // One request per connection: the handler below closes the socket once the answer is
        // written.
        Response->keep_alive(false);
        http::async_write(Ws.next_layer(), *Response,
                          [Self = this->shared_from_this(), Response](beast::error_code, size_t) {
                              Self->End(std::string());
                          });
    }

    void OnOpen() {
        // From now on Finish treats the session as a viewer and leaves Pending alone, which is why
        // Pending drops right here.
        bViewer = true;
        --State.Pending;
        Name = FString::Printf("Viewer%d", State.NextViewerNumber++);
        int32 Watching = 0;
        {
            std::lock_guard Guard(State.ViewerLock);
            State.ViewerNames.Add(Name);
            Watching = State.ViewerNames.Num();
        }
        // A weak reference, so the list does not keep a session alive after its last operation;
        // Broadcast clears out the expired ones.
        State.Links.push_back(this->weak_from_this());
        UE_LOG(LogStream, Log, "Stream %s: %s connected from %s (%d watching)", *State.Options.Id, *Name,
               Peer.c_str(), Watching);
        WindowStart = std::chrono::steady_clock::now();
        Read();
    }

    // Waits for a single message. OnMessage calls it again after handling that one, so reads do
    // not overlap, and a path that drops the viewer simply does not.
    void Read() {
        Ws.async_read(Message, [Self = this->shared_from_this()](beast::error_code E, size_t) {
            if (E) {
                if (E == websocket::error::message_too_big) return Self->Drop("message too big");
                return Self->End(E == websocket::error::closed ? std::string("closed") : E.message());
            }
            Self->OnMessage();
        });
    }

    void OnMessage() {
        if (!Ws.got_binary()) return Drop("text message");
        const auto Now = std::chrono::steady_clock::now();
        // The window opens with a message, not on a timer: the first one to come a second or more
        // after WindowStart begins a new count.
        if (Now - WindowStart >= std::chrono::seconds(1)) {
            WindowStart = Now;
            MessagesInWindow = 0;
        }
        // Counts before comparing, so exactly MaxViewerMessagesPerSecond pass in a window and the
        // next one ends the session.
        if (++MessagesInWindow > MaxViewerMessagesPerSecond) return Drop("too many messages");
        FViewerMessage Decoded;
        FString Error;
        const auto Bytes = Message.cdata();
        if (!DecodeViewerMessage(static_cast<const uint8*>(Bytes.data()), Bytes.size(), Decoded, Error))
            return Drop(Error);
        // async_read appends to the buffer, so the old bytes must go or the next message would be
        // decoded together with them.
        Message.consume(Message.size());
        // Remembers what is down so that Finish can release it. A repeat counts as held too; only
        // a release clears the bit.
        if (Decoded.Type == FViewerMessage::EType::Key)
            HeldKeys[Decoded.KeyIndex] = Decoded.Event != IE_Released;
        if (Decoded.Type == FViewerMessage::EType::MouseButton)
            HeldButtons[Decoded.Button] = Decoded.Event == IE_Pressed;
        TArray<FPlatformInputEvent> Events;
        // Uses the size of the latest broadcast picture.
        ToPlatformInputEvents(Decoded, State.FrameWidth.load(), State.FrameHeight.load(), Events);
        QueueExternalInputEvents(Events);
        Read();
    }

    void Write(const FJpegFrame& Frame) {
        bWriting = true;
        // Keeps the JPEG alive during the write: asio::buffer only points at the bytes. All
        // viewers share the one string.
        Current = Frame;
        Ws.async_write(asio::buffer(*Current),
                       [Self = this->shared_from_this()](beast::error_code E, size_t) {
                           // Cleared before anything else, since Write is started again below for
                           // a waiting picture.
                           Self->bWriting = false;
                           Self->Current.reset();
                           // The session ended during the write, so a waiting picture is not sent.
                           if (Self->bEnded) return;
                           if (E) return Self->End("write: " + E.message());
                           ++Self->State.FramesSent;
                           if (Self->Waiting) {
                               FJpegFrame Next = std::move(Self->Waiting);
                               Self->Waiting.reset();
                               Self->Write(Next);
                           }
                       });
    }

    void Drop(const FString& Reason) {
        UE_LOG(LogStream, Warning, "Stream %s: %s dropped: %s", *State.Options.Id,
               Name.IsEmpty() ? Peer.c_str() : *Name, *Reason);
        End("dropped");
    }

    // Closes the connection from any state; later calls return at once. That matters because
    // closing the socket makes the pending read or write complete with an error, and their
    // handlers may call End again.
    void End(const std::string& Reason) {
        if (bEnded) return;
        const bool bWasViewer = bViewer;
        // Before the close, so the viewer is off the list and its keys are released whatever the
        // socket does.
        const int32 Watching = Finish();
        if (bWasViewer)
            UE_LOG(LogStream, Log, "Stream %s: %s left (%s) (%d watching)", *State.Options.Id, *Name,
                   Reason.c_str(), Watching);
        boost::system::error_code Ignored;
        beast::get_lowest_layer(Ws).socket().shutdown(tcp::socket::shutdown_both, Ignored);
        beast::get_lowest_layer(Ws).socket().close(Ignored);
    }

    // The bookkeeping of the end, once: the slot, the name, and the keys this viewer still held.
    int32 Finish() {
        if (bEnded) return 0;
        bEnded = true;
        if (bSlot) --State.ViewerSlots;
        // A session that did not reach OnOpen still counts as pending, and has no name or held
        // keys to clean up.
        if (!bViewer) {
            --State.Pending;
            return 0;
        }
        // Without these events a key held when the connection broke would stay down in the game.
        TArray<FPlatformInputEvent> Releases;
        for (size_t Key = 0; Key < HeldKeys.size(); ++Key) {
            if (!HeldKeys[Key]) continue;
            FPlatformInputEvent E;
            // The bit's position is the key's row in the table, the same number the page sends.
            E.Key = FKey(GetViewerKeyTable()[int32(Key)].Key);
            E.Event = IE_Released;
            Releases.Add(E);
        }
        for (uint8 Button = 0; Button < HeldButtons.size(); ++Button) {
            if (!HeldButtons[Button]) continue;
            FPlatformInputEvent E;
            E.Key = KeyForViewerButton(Button);
            E.Event = IE_Released;
            Releases.Add(E);
        }
        QueueExternalInputEvents(Releases);
        std::lock_guard Guard(State.ViewerLock);
        State.ViewerNames.Remove(Name);
        return State.ViewerNames.Num();
    }

    // A plain reference is enough: Shutdown destroys the remaining sessions while FState still
    // exists.
    FStreamServer::FState& State;
    std::string Peer;
    // The HTTP part goes through next_layer(); only after the upgrade is Ws itself read and
    // written.
    websocket::stream<FLayer> Ws;
    beast::flat_buffer Buffer;
    std::optional<http::request_parser<http::empty_body>> Parser;
    beast::flat_buffer Message;
    FString Name;
    bool bSlot = false;
    bool bViewer = false;
    bool bEnded = false;
    bool bWriting = false;
    FJpegFrame Current;
    FJpegFrame Waiting;
    std::chrono::steady_clock::time_point WindowStart;
    int32 MessagesInWindow = 0;
    std::bitset<256> HeldKeys;
    std::bitset<8> HeldButtons;
};

}  // namespace

// Takes one connection and then calls itself for the next. A failed accept is logged and the loop
// goes on; only an aborted operation ends it.
void FStreamServer::FState::Accept() {
    Acceptor->async_accept(*Io, [this](beast::error_code E, tcp::socket Socket) {
        if (E == asio::error::operation_aborted) return;
        if (E) {
            UE_LOG(LogStream, Warning, "Stream %s: accept failed: %s", *Options.Id, E.message().c_str());
        } else if (Pending >= MaxPendingConnections) {
            // Too many connections are still at the request stage: this one is closed unanswered,
            // and the loop continues.
            boost::system::error_code Ignored;
            Socket.close(Ignored);
        } else {
            // Sends small packets at once instead of holding them back to be merged.
            Socket.set_option(tcp::no_delay(true), E);
            std::string Peer = Describe(Socket);
            if (bSecure)
                std::make_shared<TViewerSession<true>>(*this, std::move(Peer), std::move(Socket), Tls)
                    ->Start();
            else
                std::make_shared<TViewerSession<false>>(*this, std::move(Peer), std::move(Socket))->Start();
        }
        Accept();
    });
}

// The order is essential: stop makes run return, join waits for the handler in progress, and only
// then is it right to destroy what the handlers use. The acceptor goes before the context it was
// made from. A second call finds no Io and returns. It must not be called from the network thread,
// which cannot join itself.
void FStreamServer::FState::Shutdown() {
    std::lock_guard Guard(IoLock);
    if (!Io) return;
    Io->stop();
    if (Thread.joinable()) Thread.join();
    Acceptor.reset();
    Io.reset();  // the sessions still held by its handlers end here
    Links.clear();
}

FStreamServer::FStreamServer(const FStreamerOptions& Options) : State(std::make_shared<FState>()) {
    State->Options = Options;
}

FStreamServer::~FStreamServer() { Stop(); }

// Does nothing and reports success when already running. The context and acceptor are built in
// locals and moved into the state only when listening works, so after a failure Io is still null
// and Start can be called again.
bool FStreamServer::Start(FString& Error) {
    FState& S = *State;
    if (S.Io) return true;
    S.bSecure = !S.Options.CertFile.IsEmpty();
    boost::system::error_code E;
    if (S.bSecure) {
        S.Tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                          ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        S.Tls.use_certificate_chain_file(std::string(S.Options.CertFile), E);
        // Skipped after a failed certificate, so E still holds the first error.
        if (!E) S.Tls.use_private_key_file(std::string(S.Options.KeyFile), ssl::context::pem, E);
        if (E) {
            Error = "cannot load the certificate or key: " + E.message();
            return false;
        }
    }
    // Takes a literal address only; "localhost" is an error here.
    const asio::ip::address Address = asio::ip::make_address(std::string(S.Options.ListenAddress), E);
    if (E) {
        Error = "not an IP address: " + S.Options.ListenAddress;
        return false;
    }
    S.bLoopback = Address.is_loopback();
    // The hint 1 promises that a single thread runs the context.
    auto Io = std::make_unique<asio::io_context>(1);
    auto Acceptor = std::make_unique<tcp::acceptor>(*Io);
    const tcp::endpoint Local(Address, static_cast<uint16>(S.Options.ListenPort));
    Acceptor->open(Local.protocol(), E);
    // Lets a restarted server bind its port while old connections are still closing.
    if (!E) Acceptor->set_option(asio::socket_base::reuse_address(true), E);
    if (!E) Acceptor->bind(Local, E);
    if (!E) Acceptor->listen(asio::socket_base::max_listen_connections, E);
    if (E) {
        Error = FString::Printf("cannot listen on %s:%d: %s", *S.Options.ListenAddress, S.Options.ListenPort,
                                E.message().c_str());
        return false;
    }
    // Read back from the socket: with ListenPort 0 the system picks the port.
    S.Port = Acceptor->local_endpoint().port();
    if (!S.Options.PortFile.IsEmpty()) {
        // Written whole under another name first, so a reader never sees half a number.
        const std::string Temp = std::string(S.Options.PortFile) + ".tmp";
        // The unnamed stream is closed at the end of this statement, so the number is on file
        // before the rename. The socket already listens, so a reader of the port can connect. If
        // the rename fails, Start still succeeds.
        std::ofstream(Temp) << S.Port << "\n";
        std::error_code RenameError;
        std::filesystem::rename(Temp, std::string(S.Options.PortFile), RenameError);
    }
    std::lock_guard Guard(S.IoLock);
    S.Io = std::move(Io);
    S.Acceptor = std::move(Acceptor);
    // Queued before the thread exists, so no two threads touch the acceptor at once.
    S.Accept();
    S.Thread = std::thread([&S] {
        // Keeps run from returning when no operation is pending; stop ends it all the same.
        auto Work = asio::make_work_guard(*S.Io);
        S.Io->run();
    });
    return true;
}

void FStreamServer::Stop() { State->Shutdown(); }

int32 FStreamServer::GetPort() const { return State->Port; }
bool FStreamServer::IsSecure() const { return State->bSecure; }

// Returns a copy made under the lock, so the caller can use it while viewers come and go.
TArray<FString> FStreamServer::GetViewers() const {
    std::lock_guard Guard(State->ViewerLock);
    return State->ViewerNames;
}

int32 FStreamServer::NumViewers() const {
    std::lock_guard Guard(State->ViewerLock);
    return State->ViewerNames.Num();
}

// Hands a picture to the network thread and returns without waiting for any viewer. The size is
// stored first, as viewers' mouse positions are converted with it. After a stop the picture is
// dropped.
void FStreamServer::Broadcast(FJpegFrame Jpeg, int32 Width, int32 Height) {
    State->FrameWidth = Width;
    State->FrameHeight = Height;
    std::lock_guard Guard(State->IoLock);
    if (!State->Io) return;
    // The raw pointer holds because the posted work is run or destroyed in Shutdown, before FState
    // goes.
    asio::post(*State->Io, [S = State.get(), Jpeg = std::move(Jpeg)] {
        std::erase_if(S->Links, [](const std::weak_ptr<IViewerLink>& L) { return L.expired(); });
        // lock keeps the session alive during SendFrame; one that has ended but not yet died
        // ignores the call.
        for (const std::weak_ptr<IViewerLink>& Weak : S->Links)
            if (std::shared_ptr<IViewerLink> Link = Weak.lock()) Link->SendFrame(Jpeg);
    });
}

// Counts completed writes per viewer: one picture sent to two viewers adds 2.
uint64 FStreamServer::GetFramesSent() const { return State->FramesSent.load(); }
