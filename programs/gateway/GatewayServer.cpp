// All of the gateway's Boost.Beast code lives in this file: it compiles slowly.
#include "programs/gateway/GatewayServer.h"

#include <malloc.h>
#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/core/IpEndpoint.h"
#include "engine/core/Parse.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using FClock = std::chrono::steady_clock;

namespace {

// The largest UDP payload over IPv4: 65535 less a 20-byte IP header and an 8-byte UDP header. It
// caps websocket messages, so each accepted one fits in a single datagram.
constexpr size_t MaxDatagram = 65507;
// 4 MiB for each bridge, counted over the datagrams waiting for its websocket, including the one
// being written.
constexpr size_t MaxQueuedBytes = 4u << 20;
// Connection lines written in full per interval; the rest of the interval is one summary line.
constexpr int32 LogLinesPerInterval = 20;
constexpr std::chrono::seconds LogInterval(10);
// Freed memory is handed back this long after the last bridge closed.
constexpr std::chrono::seconds TrimDelay(2);

// Fmt takes at most two strings. A caller with fewer still writes two %s, and the empty defaults
// print nothing. The flush makes each line appear at once when stdout is a pipe or a file.
void Log(const char* Fmt, const std::string& A = std::string(), const std::string& B = std::string()) {
    std::printf(Fmt, A.c_str(), B.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

// What the gateway keeps across bridges: the counts behind its limits and its log budget. Bridges
// share it, so it outlives the last of them even while the network context is torn down; one
// network thread touches it, so nothing is locked.
class FRegistry {
public:
    // The values index Suppressed, and the summary line prints that array in this order, so a new
    // event needs a larger array and a longer summary.
    enum class EEvent { Opened, Closed, Refused };

    explicit FRegistry(const FGatewayOptions& InOptions) : Options(InOptions) {}

    // A copy owned by the registry; bridges keep a reference to it, which stays valid because each
    // also holds the registry.
    const FGatewayOptions Options;

    // Counts a new connection from Address, or says why it may not be.
    const char* Admit(const std::string& Address) {
        // Both limits are tested before either count changes, so a refusal needs no Release. With
        // a per-address limit of at least 1, a new address starts at 0 and passes, so a refusal
        // leaves no empty entry in the map.
        if (Open >= Options.MaxConnections) return "the gateway is full";
        int32& FromAddress = PerAddress[Address];
        if (FromAddress >= Options.MaxPerAddress) return "too many connections from this address";
        ++FromAddress;
        ++Open;
        return nullptr;
    }
    // Undoes one successful Admit and must run exactly once for it; the bridge's destructor does
    // this. An address is erased when its count reaches 0, so the map holds only addresses with
    // open connections. Each release also restarts the wait before the memory trim.
    void Release(const std::string& Address) {
        --Open;
        auto It = PerAddress.find(Address);
        if (It != PerAddress.end() && --It->second <= 0) PerAddress.erase(It);
        LastReleaseAt = FClock::now();
        bTrimDue = true;
    }

    // Writes one connection line, or counts it for the interval's summary.
    void Note(EEvent Event, const char* Fmt, const std::string& A, const std::string& B = std::string()) {
        if (LinesThisInterval < LogLinesPerInterval) {
            ++LinesThisInterval;
            Log(Fmt, A, B);
        } else {
            ++Suppressed[static_cast<int32>(Event)];
        }
    }

    // Once a second: the summary at the end of an interval, and freed memory back to the system a
    // little after the last bridge closed (glibc keeps freed blocks for reuse otherwise).
    void Housekeep() {
        const FClock::time_point Now = FClock::now();
        // Measured from the latest release, so a burst of closings leads to one trim after 2 quiet
        // seconds rather than one for each bridge. Other bridges may still be open then.
        if (bTrimDue && Now - LastReleaseAt >= TrimDelay) {
            bTrimDue = false;
            malloc_trim(0);
        }
        // The interval is only checked when this is called, so it can run somewhat longer than 10
        // seconds. The line budget is renewed even when there is nothing to summarise.
        if (Now - IntervalStart < LogInterval) return;
        IntervalStart = Now;
        LinesThisInterval = 0;
        const int64 Hidden = Suppressed[0] + Suppressed[1] + Suppressed[2];
        if (Hidden == 0) return;
        char Line[256];
        std::snprintf(
            Line, sizeof(Line),
            "gateway: %lld more connection events in the last %lld s (%lld opened, %lld closed, %lld "
            "refused); %d open now",
            static_cast<long long>(Hidden), static_cast<long long>(LogInterval.count()),
            static_cast<long long>(Suppressed[0]), static_cast<long long>(Suppressed[1]),
            static_cast<long long>(Suppressed[2]), Open);
        Log("%s%s", Line);
        Suppressed[0] = Suppressed[1] = Suppressed[2] = 0;
    }

private:
    int32 Open = 0;
    std::unordered_map<std::string, int32> PerAddress;
    FClock::time_point IntervalStart = FClock::now();
    FClock::time_point LastReleaseAt;
    // Set by Release and cleared by the trim, so an idle gateway does not trim every second.
    bool bTrimDue = false;
    int32 LinesThisInterval = 0;
    int64 Suppressed[3] = {0, 0, 0};
};

// Every bridge receives its datagrams here in turn: the thread runs one handler at a time.
uint8 SharedDatagram[65536];

// One websocket and its UDP socket toward the host.
template <bool bSecure>
class TBridge : public std::enable_shared_from_this<TBridge<bSecure>> {
    using FLayer = std::conditional_t<bSecure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    // The registry must already have admitted InAddress, since the destructor releases it
    // unconditionally. StreamArgs build the stream: a socket, plus the TLS context when bSecure.
    // The UDP socket and the timer take the stream's executor, so Ws has to be declared before
    // them, and Registry before Options.
    template <typename... Args>
    TBridge(std::shared_ptr<FRegistry> InRegistry, udp::endpoint InHost, std::string InAddress,
            Args&&... StreamArgs)
        : Ws(std::forward<Args>(StreamArgs)...),
          Udp(Ws.get_executor()),
          IdleTimer(Ws.get_executor()),
          Host(InHost),
          Registry(std::move(InRegistry)),
          Options(Registry->Options),
          Address(std::move(InAddress)) {}
    ~TBridge() { Registry->Release(Address); }

    // Starts the chain of handlers: TLS handshake if secure, HTTP request, websocket upgrade, then
    // the two read loops and the idle timer. Each handler holds a shared pointer to the bridge, so
    // the bridge lives until its last pending operation is finished or dropped. It must therefore
    // be owned by a shared_ptr before this call.
    void Start(std::string InPeer) {
        Peer = std::move(InPeer);
        // One deadline covers the TLS handshake and the reading of the request, so a client that
        // connects and stays silent is closed after HandshakeSeconds.
        beast::get_lowest_layer(Ws).expires_after(std::chrono::seconds(Options.HandshakeSeconds));
        // Chosen at compile time, because a plain tcp_stream has no async_handshake.
        if constexpr (bSecure) {
            Ws.next_layer().async_handshake(ssl::stream_base::server,
                                            [Self = this->shared_from_this()](beast::error_code E) {
                                                if (E) return Self->End("TLS handshake", E);
                                                Self->ReadRequest();
                                            });
        } else {
            ReadRequest();
        }
    }

private:
    // Every failure path ends here, and only the first call counts. Cancelling the timer and
    // closing both sockets makes the other pending operations complete with errors; their handlers
    // may call this again and return at once. The connection is still counted until the last
    // handler lets go of the bridge and the destructor runs.
    void End(const char* Step, const beast::error_code& E) {
        if (bEnded) return;
        bEnded = true;
        Registry->Note(FRegistry::EEvent::Closed, "%s: closed (%s)", Peer,
                       std::string(Step) + ": " + E.message());
        boost::system::error_code Ignored;
        IdleTimer.cancel();
        Udp.close(Ignored);
        beast::get_lowest_layer(Ws).socket().close(Ignored);
    }

    void ReadRequest() {
        http::async_read(Ws.next_layer(), Buffer, Request,
                         [Self = this->shared_from_this()](beast::error_code E, size_t) {
                             if (E) return Self->End("request", E);
                             Self->OnRequest();
                         });
    }

    void OnRequest() {
        const beast::string_view Target = Request.target();
        // Cuts off a query string: "/relay?a=1" has its '?' at 6, which leaves "/relay". Without a
        // '?', find returns npos and substr keeps the whole target.
        const beast::string_view Path = Target.substr(0, Target.find('?'));
        if (!websocket::is_upgrade(Request) || Path != "/relay") {
            auto Response = std::make_shared<http::response<http::string_body>>(http::status::not_found,
                                                                                Request.version());
            Response->set(http::field::content_type, "text/plain");
            Response->body() = "not found\n";
            Response->prepare_payload();
            Response->keep_alive(false);
            // The handler also captures Response, because the write refers to the message until it
            // completes. The deadline from Start still applies here.
            http::async_write(Ws.next_layer(), *Response,
                              [Self = this->shared_from_this(), Response](beast::error_code E, size_t) {
                                  // A written refusal has no error of its own, so end_of_stream
                                  // stands in as the reason in the log.
                                  Self->End("refused", E ? E : beast::error_code(http::error::end_of_stream));
                              });
            return;
        }
        // The TCP stream's own deadline has to go before the websocket timeouts take over, or it
        // would cut off a healthy bridge HandshakeSeconds after its start.
        beast::get_lowest_layer(Ws).expires_never();
        websocket::stream_base::timeout Timeouts;
        Timeouts.handshake_timeout = std::chrono::seconds(Options.HandshakeSeconds);
        Timeouts.idle_timeout = websocket::stream_base::none();  // the datagram clock below decides
        Timeouts.keep_alive_pings = false;
        Ws.set_option(Timeouts);
        // A longer message fails the read, which ends the bridge.
        Ws.read_message_max(MaxDatagram);
        // Datagrams are arbitrary bytes, so they go out as binary frames; text frames would have
        // to be valid UTF-8.
        Ws.binary(true);
        Ws.async_accept(Request, [Self = this->shared_from_this()](beast::error_code E) {
            if (E) return Self->End("websocket handshake", E);
            Self->OnOpen();
        });
    }

    void OnOpen() {
        // The upgrade request is done with; a held bridge keeps only what it bridges.
        Request = {};
        Buffer.clear();
        Buffer.shrink_to_fit();
        boost::system::error_code E;
        Udp.open(udp::v4(), E);
        // Connecting a UDP socket sends nothing. It fixes the peer, so send needs no address and
        // only datagrams from Host are received, and it lets port-unreachable replies surface as
        // errors on this socket.
        if (!E) Udp.connect(Host, E);
        // The drain loop in ReadUdp relies on this: it stops at would_block, where a blocking
        // receive would stall every bridge on the thread.
        if (!E) Udp.non_blocking(true, E);
        if (E) return End("udp socket", E);
        Registry->Note(FRegistry::EEvent::Opened, "%s: bridged to %s", Peer,
                       Host.address().to_string() + ":" + std::to_string(Host.port()));
        // Has to be set before WatchIdle, which computes its first deadline from it.
        LastDatagramAt = FClock::now();
        WatchIdle();
        ReadWebSocket();
        ReadUdp();
    }

    void WatchIdle() {
        // The timer is not moved for each datagram; it looks at the clock when it fires and waits
        // again if needed. With a limit of 60 s and a last datagram at second 45, it fires at 60,
        // sees only 15 s of silence and sets itself to 105.
        IdleTimer.expires_at(LastDatagramAt + std::chrono::seconds(Options.IdleSeconds));
        IdleTimer.async_wait([Self = this->shared_from_this()](const boost::system::error_code& E) {
            if (E || Self->bEnded) return;
            if (FClock::now() - Self->LastDatagramAt >= std::chrono::seconds(Self->Options.IdleSeconds))
                return Self->End("idle", beast::error_code(asio::error::timed_out));
            Self->WatchIdle();
        });
    }

    void ReadWebSocket() {
        Ws.async_read(Message, [Self = this->shared_from_this()](beast::error_code E, size_t) {
            if (E) return Self->End("websocket", E);
            // Text and empty messages are discarded: they are not forwarded and do not renew the
            // idle clock. Only this direction renews it, so a client that merely receives is
            // closed as idle.
            if (Self->Ws.got_binary() && Self->Message.size() > 0) {
                Self->LastDatagramAt = FClock::now();
                boost::system::error_code SendError;
                Self->Udp.send(Self->Message.data(), 0, SendError);  // a full socket drops it, as UDP would
            }
            // async_read appends to the buffer, so the message must be consumed or the next
            // datagram would be sent with this one in front of it.
            Self->Message.consume(Self->Message.size());
            Self->ReadWebSocket();
        });
    }

    // Waits for the socket to be readable and drains it into the shared buffer, so that an idle
    // bridge holds no receive buffer of its own.
    void ReadUdp() {
        // This wait completes with an error when End closes the socket, so bEnded is tested first
        // to leave quietly.
        Udp.async_wait(udp::socket::wait_read, [Self = this->shared_from_this()](beast::error_code E) {
            if (Self->bEnded) return;
            if (E) return Self->End("udp", E);
            while (true) {
                boost::system::error_code ReceiveError;
                const size_t Size = Self->Udp.receive(asio::buffer(SharedDatagram), 0, ReceiveError);
                // A host that is not up yet answers with port-unreachable; keep listening.
                if (ReceiveError == asio::error::connection_refused) continue;
                if (ReceiveError == asio::error::would_block) break;
                if (ReceiveError) return Self->End("udp", ReceiveError);
                // The bytes are copied because the shared buffer is overwritten by the next
                // receive, while the websocket write finishes later. Empty datagrams are skipped,
                // as in the other direction.
                if (Size > 0) Self->QueueWrite(std::vector<uint8>(SharedDatagram, SharedDatagram + Size));
            }
            Self->ReadUdp();
        });
    }

    // The size test comes before the push, so a datagram that does not fit is dropped whole and
    // those already queued keep their order. With 4194000 bytes queued, 400 more would make
    // 4194400, above the limit of 4194304, so they are dropped.
    void QueueWrite(std::vector<uint8> Data) {
        if (QueuedBytes + Data.size() > MaxQueuedBytes) return;  // a slow client loses datagrams, not memory
        QueuedBytes += Data.size();
        Writes.push_back(std::move(Data));
        // A size of 1 means the queue was empty and no write is running. Otherwise the running
        // write's handler picks this entry up; a websocket stream allows only one write at a time.
        if (Writes.size() == 1) WriteNext();
    }

    void WriteNext() {
        // The buffer points into the front entry, which therefore stays in the queue until the
        // handler runs. Pushing to the back of a deque does not move it.
        Ws.async_write(asio::buffer(Writes.front()),
                       [Self = this->shared_from_this()](beast::error_code E, size_t) {
                           // Subtract the size before popping, since it is read from the entry
                           // being removed.
                           Self->QueuedBytes -= Self->Writes.front().size();
                           Self->Writes.pop_front();
                           if (E) return Self->End("websocket write", E);
                           if (!Self->Writes.empty()) Self->WriteNext();
                       });
    }

    websocket::stream<FLayer> Ws;
    udp::socket Udp;
    asio::steady_timer IdleTimer;
    udp::endpoint Host;
    std::shared_ptr<FRegistry> Registry;
    const FGatewayOptions& Options;
    std::string Address;
    std::string Peer;
    beast::flat_buffer Buffer;
    http::request<http::string_body> Request;
    beast::flat_buffer Message;
    std::deque<std::vector<uint8>> Writes;
    // Equals the sum of the sizes in Writes; change the two together.
    size_t QueuedBytes = 0;
    FClock::time_point LastDatagramAt;
    bool bEnded = false;
};

// Accepts TCP connections, has the registry count them and gives each admitted one to a bridge
// that then owns itself. Its handlers capture a bare this, so the object must stay alive while the
// io_context runs. Listen comes first: it loads the certificate, binds the port and starts the
// accept loop and the one-second tick.
class FGateway {
public:
    FGateway(asio::io_context& InIo, const FGatewayOptions& InOptions)
        : Io(InIo),
          Options(InOptions),
          Registry(std::make_shared<FRegistry>(InOptions)),
          Acceptor(InIo),
          Context(ssl::context::tls_server),
          Ticker(InIo) {}

    bool Listen() {
        // A certificate file alone decides between wss and ws for every connection.
        bSecure = !Options.CertFile.IsEmpty();
        if (bSecure) {
            boost::system::error_code E;
            Context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                                ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
            // An idle connection gives its TLS buffers back.
            SSL_CTX_set_mode(Context.native_handle(), SSL_MODE_RELEASE_BUFFERS);
            Context.use_certificate_chain_file(std::string(Options.CertFile), E);
            if (!E) Context.use_private_key_file(std::string(Options.KeyFile), ssl::context::pem, E);
            if (E) {
                Log("gateway: cannot load the certificate or key: %s%s", E.message());
                return false;
            }
        }
        // The address parsers called here without an error code throw on malformed text, so the
        // options should come from ParseGatewayOptions, which checks them.
        Host = udp::endpoint(asio::ip::make_address_v4(std::string(Options.HostAddress)),
                             static_cast<uint16>(Options.HostPort));
        const tcp::endpoint Local(asio::ip::make_address_v4(std::string(Options.ListenAddress)),
                                  static_cast<uint16>(Options.ListenPort));
        boost::system::error_code E;
        Acceptor.open(Local.protocol(), E);
        // Lets a restarted gateway bind while connections of the previous run are still in
        // TIME_WAIT.
        if (!E) Acceptor.set_option(asio::socket_base::reuse_address(true), E);
        if (!E) Acceptor.bind(Local, E);
        if (!E) Acceptor.listen(asio::socket_base::max_listen_connections, E);
        if (E) {
            Log("gateway: cannot listen: %s%s", E.message());
            return false;
        }
        // Read back from the socket, because with a listen port of 0 the system picks a free one.
        // The log line and the port file carry this number.
        const int32 Port = Acceptor.local_endpoint().port();
        Log("gateway: listening on %s (%s)", std::string(Options.ListenAddress) + ":" + std::to_string(Port),
            std::string(bSecure ? "wss" : "ws"));
        if (!Options.PortFile.IsEmpty()) {
            // Written whole under another name first, so a reader never sees half a number.
            const std::string Temp = std::string(Options.PortFile) + ".tmp";
            std::ofstream(Temp) << Port << "\n";
            std::error_code RenameError;
            // Replaces an existing port file in one step. A failed rename is ignored and does not
            // stop the gateway.
            std::filesystem::rename(Temp, std::string(Options.PortFile), RenameError);
        }
        Accept();
        Tick();
        return true;
    }

private:
    void Tick() {
        Ticker.expires_after(std::chrono::seconds(1));
        Ticker.async_wait([this](const boost::system::error_code& E) {
            if (E) return;
            Registry->Housekeep();
            Tick();
        });
    }

    void Accept() {
        // One accept is pending at a time, and the handler starts the next. Errors other than an
        // abort are logged and accepting goes on.
        Acceptor.async_accept(Io, [this](beast::error_code E, tcp::socket Socket) {
            if (E) {
                if (E == asio::error::operation_aborted) return;
                Log("gateway: accept failed: %s%s", E.message());
            } else {
                Admit(std::move(Socket));
            }
            Accept();
        });
    }

    void Admit(tcp::socket Socket) {
        boost::system::error_code E;
        const tcp::endpoint Remote = Socket.remote_endpoint(E);
        if (E) return;  // gone already
        // The limit counts by address without the port, so connections from behind one shared
        // public address count together. Peer, with the port, is only for the log.
        const std::string Address = Remote.address().to_string();
        const std::string Peer = Address + ":" + std::to_string(Remote.port());
        if (const char* Why = Registry->Admit(Address)) {
            Registry->Note(FRegistry::EEvent::Refused, "%s: refused (%s)", Peer, Why);
            return;  // the socket closes here
        }
        // Turns off Nagle's algorithm, which could hold back small datagrams to merge them. A
        // failure is ignored, as the bridge works without it.
        Socket.set_option(tcp::no_delay(true), E);
        if (bSecure)
            std::make_shared<TBridge<true>>(Registry, Host, Address, std::move(Socket), Context)->Start(Peer);
        else
            std::make_shared<TBridge<false>>(Registry, Host, Address, std::move(Socket))->Start(Peer);
    }

    asio::io_context& Io;
    FGatewayOptions Options;
    std::shared_ptr<FRegistry> Registry;
    tcp::acceptor Acceptor;
    ssl::context Context;
    asio::steady_timer Ticker;
    udp::endpoint Host;
    bool bSecure = false;
};

// Reads a whole number of at least 1 for Key; false with Error set when it is given but bad.
bool ReadPositive(const char* CommandLine, const char* Key, int32& Out, FString& Error) {
    int32 Value = 0;
    // A missing option leaves Out as it was, so the default stays. Key includes its '=', so the
    // error reads "-maxperaddress= needs a number above 0".
    if (!FParse::Value(CommandLine, Key, Value)) return true;
    if (Value < 1) {
        Error = FString::Printf("-%s needs a number above 0", Key);
        return false;
    }
    Out = Value;
    return true;
}

}  // namespace

bool ParseGatewayOptions(const char* CommandLine, FGatewayOptions& Out, FString& Error) {
    // Everything is parsed into a local copy that starts from the defaults, and Out is assigned
    // only at the end, so it is unchanged after a failure.
    FGatewayOptions Result;
    FString Text;
    if (FParse::Value(CommandLine, "listen=", Text, false) &&
        !FIpEndpoint::Parse(Text, FIpEndpoint::EFamily::V4Only, Result.ListenAddress, Result.ListenPort)) {
        Error = "-listen= needs an IPv4 address and a port, e.g. 0.0.0.0:8443";
        return false;
    }
    if (FParse::Value(CommandLine, "host=", Text, false) &&
        (!FIpEndpoint::Parse(Text, FIpEndpoint::EFamily::V4Only, Result.HostAddress, Result.HostPort) ||
         Result.HostPort == 0)) {
        Error = "-host= needs an IPv4 address and a port, e.g. 127.0.0.1:7777";
        return false;
    }
    FParse::Value(CommandLine, "cert=", Result.CertFile, false);
    FParse::Value(CommandLine, "key=", Result.KeyFile, false);
    FParse::Value(CommandLine, "portfile=", Result.PortFile, false);
    // True when exactly one of the two is given. Both mean TLS, neither means plain websockets.
    if (Result.CertFile.IsEmpty() != Result.KeyFile.IsEmpty()) {
        Error = "-cert= and -key= go together";
        return false;
    }
    if (!ReadPositive(CommandLine, "maxconnections=", Result.MaxConnections, Error) ||
        !ReadPositive(CommandLine, "maxperaddress=", Result.MaxPerAddress, Error) ||
        !ReadPositive(CommandLine, "idletimeout=", Result.IdleSeconds, Error))
        return false;
    Out = Result;
    return true;
}

int32 RunGateway(const FGatewayOptions& Options) {
    // Only this thread runs the context, which is why the registry and the shared datagram buffer
    // need no locks. Io is declared before Gateway and so is destroyed after it; its destructor
    // drops the handlers still pending and with them the remaining bridges, which release their
    // counts in the registry they share.
    asio::io_context Io(1);
    FGateway Gateway(Io, Options);
    if (!Gateway.Listen()) return 1;
    asio::signal_set Signals(Io, SIGINT, SIGTERM);
    Signals.async_wait([&Io](const boost::system::error_code&, int) {
        Log("gateway: stopping%s%s");
        // Makes run return without waiting for open bridges; they are not closed one by one
        // through End.
        Io.stop();
    });
    Io.run();
    return 0;
}
