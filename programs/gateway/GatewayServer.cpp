// All of the gateway's Boost.Beast code lives in this file: it compiles slowly.
#include "programs/gateway/GatewayServer.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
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

#include "engine/core/Parse.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;

namespace {

constexpr size_t MaxDatagram = 65507;
constexpr size_t MaxQueuedBytes = 4u << 20;
constexpr std::chrono::seconds HandshakeTimeout(30);

void Log(const char* Fmt, const std::string& A = std::string(), const std::string& B = std::string()) {
    std::printf(Fmt, A.c_str(), B.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

bool ParseEndpoint(const FString& Text, FString& Address, int32& Port) {
    const size_t Colon = Text.rfind(':');
    if (Colon == std::string::npos || Colon == 0) return false;
    const FString PortText = Text.Mid(static_cast<int32>(Colon) + 1);
    if (PortText.IsEmpty() || PortText.Len() > 5) return false;
    int32 Value = 0;
    for (const char C : PortText) {
        if (C < '0' || C > '9') return false;
        Value = Value * 10 + (C - '0');
    }
    if (Value > 65535) return false;
    boost::system::error_code Error;
    asio::ip::make_address_v4(Text.substr(0, Colon), Error);
    if (Error) return false;
    Address = Text.Left(static_cast<int32>(Colon));
    Port = Value;
    return true;
}

std::atomic<int32> OpenSessions{0};

// One websocket and its UDP socket toward the host.
template <bool bSecure>
class TBridge : public std::enable_shared_from_this<TBridge<bSecure>> {
    using FLayer = std::conditional_t<bSecure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    template <typename... Args>
    TBridge(udp::endpoint InHost, Args&&... StreamArgs)
        : Ws(std::forward<Args>(StreamArgs)...), Udp(Ws.get_executor()), Host(InHost) {
        ++OpenSessions;
    }
    ~TBridge() { --OpenSessions; }

    void Start(std::string InPeer) {
        Peer = std::move(InPeer);
        beast::get_lowest_layer(Ws).expires_after(HandshakeTimeout);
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
    void End(const char* Step, const beast::error_code& E) {
        if (bEnded) return;
        bEnded = true;
        Log("%s: closed (%s)", Peer, std::string(Step) + ": " + E.message());
        boost::system::error_code Ignored;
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
        const beast::string_view Path = Target.substr(0, Target.find('?'));
        if (!websocket::is_upgrade(Request) || Path != "/relay") {
            auto Response = std::make_shared<http::response<http::string_body>>(http::status::not_found,
                                                                                Request.version());
            Response->set(http::field::content_type, "text/plain");
            Response->body() = "not found\n";
            Response->prepare_payload();
            Response->keep_alive(false);
            http::async_write(Ws.next_layer(), *Response,
                              [Self = this->shared_from_this(), Response](beast::error_code E, size_t) {
                                  Self->End("refused", E ? E : beast::error_code(http::error::end_of_stream));
                              });
            return;
        }
        beast::get_lowest_layer(Ws).expires_never();
        Ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        Ws.read_message_max(MaxDatagram);
        Ws.binary(true);
        Ws.async_accept(Request, [Self = this->shared_from_this()](beast::error_code E) {
            if (E) return Self->End("websocket handshake", E);
            Self->OnOpen();
        });
    }

    void OnOpen() {
        boost::system::error_code E;
        Udp.open(udp::v4(), E);
        if (!E) Udp.connect(Host, E);
        if (!E) Udp.non_blocking(true, E);
        if (E) return End("udp socket", E);
        Log("%s: bridged to %s", Peer, Host.address().to_string() + ":" + std::to_string(Host.port()));
        ReadWebSocket();
        ReadUdp();
    }

    void ReadWebSocket() {
        Ws.async_read(Message, [Self = this->shared_from_this()](beast::error_code E, size_t) {
            if (E) return Self->End("websocket", E);
            if (Self->Ws.got_binary() && Self->Message.size() > 0) {
                boost::system::error_code SendError;
                Self->Udp.send(Self->Message.data(), 0, SendError);  // a full socket drops it, as UDP would
            }
            Self->Message.consume(Self->Message.size());
            Self->ReadWebSocket();
        });
    }

    void ReadUdp() {
        Udp.async_receive(
            asio::buffer(Datagram), [Self = this->shared_from_this()](beast::error_code E, size_t Size) {
                if (Self->bEnded) return;
                // A host that is not up yet answers with port-unreachable; keep listening.
                if (E && E != asio::error::connection_refused) return Self->End("udp", E);
                if (!E && Size > 0)
                    Self->QueueWrite(std::vector<uint8>(Self->Datagram.data(), Self->Datagram.data() + Size));
                Self->ReadUdp();
            });
    }

    void QueueWrite(std::vector<uint8> Data) {
        if (QueuedBytes + Data.size() > MaxQueuedBytes) return;  // a slow client loses datagrams, not memory
        QueuedBytes += Data.size();
        Writes.push_back(std::move(Data));
        if (Writes.size() == 1) WriteNext();
    }

    void WriteNext() {
        Ws.async_write(asio::buffer(Writes.front()),
                       [Self = this->shared_from_this()](beast::error_code E, size_t) {
                           Self->QueuedBytes -= Self->Writes.front().size();
                           Self->Writes.pop_front();
                           if (E) return Self->End("websocket write", E);
                           if (!Self->Writes.empty()) Self->WriteNext();
                       });
    }

    websocket::stream<FLayer> Ws;
    udp::socket Udp;
    udp::endpoint Host;
    std::string Peer;
    beast::flat_buffer Buffer;
    http::request<http::string_body> Request;
    beast::flat_buffer Message;
    std::array<uint8, 65536> Datagram;
    std::deque<std::vector<uint8>> Writes;
    size_t QueuedBytes = 0;
    bool bEnded = false;
};

class FGateway {
public:
    FGateway(asio::io_context& InIo, const FGatewayOptions& InOptions)
        : Io(InIo), Options(InOptions), Acceptor(InIo), Context(ssl::context::tls_server) {}

    bool Listen() {
        bSecure = !Options.CertFile.IsEmpty();
        if (bSecure) {
            boost::system::error_code E;
            Context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                                ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
            Context.use_certificate_chain_file(std::string(Options.CertFile), E);
            if (!E) Context.use_private_key_file(std::string(Options.KeyFile), ssl::context::pem, E);
            if (E) {
                Log("gateway: cannot load the certificate or key: %s%s", E.message());
                return false;
            }
        }
        Host = udp::endpoint(asio::ip::make_address_v4(std::string(Options.HostAddress)),
                             static_cast<uint16>(Options.HostPort));
        const tcp::endpoint Local(asio::ip::make_address_v4(std::string(Options.ListenAddress)),
                                  static_cast<uint16>(Options.ListenPort));
        boost::system::error_code E;
        Acceptor.open(Local.protocol(), E);
        if (!E) Acceptor.set_option(asio::socket_base::reuse_address(true), E);
        if (!E) Acceptor.bind(Local, E);
        if (!E) Acceptor.listen(asio::socket_base::max_listen_connections, E);
        if (E) {
            Log("gateway: cannot listen: %s%s", E.message());
            return false;
        }
        const int32 Port = Acceptor.local_endpoint().port();
        Log("gateway: listening on %s (%s)", std::string(Options.ListenAddress) + ":" + std::to_string(Port),
            std::string(bSecure ? "wss" : "ws"));
        if (!Options.PortFile.IsEmpty()) {
            // Written whole under another name first, so a reader never sees half a number.
            const std::string Temp = std::string(Options.PortFile) + ".tmp";
            std::ofstream(Temp) << Port << "\n";
            std::error_code RenameError;
            std::filesystem::rename(Temp, std::string(Options.PortFile), RenameError);
        }
        Accept();
        return true;
    }

private:
    void Accept() {
        Acceptor.async_accept(Io, [this](beast::error_code E, tcp::socket Socket) {
            if (E) {
                if (E == asio::error::operation_aborted) return;
                Log("gateway: accept failed: %s%s", E.message());
            } else if (OpenSessions.load() >= Options.MaxConnections) {
                Log("gateway: too many connections, refusing %s%s", Describe(Socket));
            } else {
                Socket.set_option(tcp::no_delay(true), E);
                const std::string Peer = Describe(Socket);
                if (bSecure)
                    std::make_shared<TBridge<true>>(Host, std::move(Socket), Context)->Start(Peer);
                else
                    std::make_shared<TBridge<false>>(Host, std::move(Socket))->Start(Peer);
            }
            Accept();
        });
    }

    static std::string Describe(const tcp::socket& Socket) {
        boost::system::error_code E;
        const tcp::endpoint Remote = Socket.remote_endpoint(E);
        return E ? std::string("unknown peer")
                 : Remote.address().to_string() + ":" + std::to_string(Remote.port());
    }

    asio::io_context& Io;
    FGatewayOptions Options;
    tcp::acceptor Acceptor;
    ssl::context Context;
    udp::endpoint Host;
    bool bSecure = false;
};

}  // namespace

bool ParseGatewayOptions(const char* CommandLine, FGatewayOptions& Out, FString& Error) {
    FGatewayOptions Result;
    FString Text;
    if (FParse::Value(CommandLine, "listen=", Text, false) &&
        !ParseEndpoint(Text, Result.ListenAddress, Result.ListenPort)) {
        Error = "-listen= needs an IPv4 address and a port, e.g. 0.0.0.0:8443";
        return false;
    }
    if (FParse::Value(CommandLine, "host=", Text, false) &&
        (!ParseEndpoint(Text, Result.HostAddress, Result.HostPort) || Result.HostPort == 0)) {
        Error = "-host= needs an IPv4 address and a port, e.g. 127.0.0.1:7777";
        return false;
    }
    FParse::Value(CommandLine, "cert=", Result.CertFile, false);
    FParse::Value(CommandLine, "key=", Result.KeyFile, false);
    FParse::Value(CommandLine, "portfile=", Result.PortFile, false);
    if (Result.CertFile.IsEmpty() != Result.KeyFile.IsEmpty()) {
        Error = "-cert= and -key= go together";
        return false;
    }
    int32 Max = 0;
    if (FParse::Value(CommandLine, "maxconnections=", Max)) {
        if (Max < 1) {
            Error = "-maxconnections= needs a number above 0";
            return false;
        }
        Result.MaxConnections = Max;
    }
    Out = Result;
    return true;
}

int32 RunGateway(const FGatewayOptions& Options) {
    asio::io_context Io(1);
    FGateway Gateway(Io, Options);
    if (!Gateway.Listen()) return 1;
    asio::signal_set Signals(Io, SIGINT, SIGTERM);
    Signals.async_wait([&Io](const boost::system::error_code&, int) {
        Log("gateway: stopping%s%s");
        Io.stop();
    });
    Io.run();
    return 0;
}
