// The relay gateway program; see GatewayServer.h. This file holds its command line: the options,
// their help, the refusal of anything else and the safe defaults.
#include <arpa/inet.h>

#include <cstdio>

#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "programs/gateway/GatewayServer.h"

namespace {

// Every option the gateway takes; anything else on the command line is refused.
struct FGatewayOption {
    const char* Name;  // written -Name=VALUE
    const char* Value;
    const char* Help;
};
// FindUnknownArgument refuses whatever is missing here before ParseGatewayOptions runs, so an
// option added to the parser must be added to this table too. PrintHelp lists the entries in this
// order.
constexpr FGatewayOption Options[] = {
    {"listen", "ADDR:PORT",
     "where websockets are accepted (default 127.0.0.1:8443, this machine only;\n"
     "                           0.0.0.0:8443 serves every interface)"},
    {"host", "ADDR:PORT", "the game host's UDP port (default 127.0.0.1:7777)"},
    {"cert", "FILE", "PEM certificate chain: with -key, serve wss:// (TLS)"},
    {"key", "FILE", "PEM private key of the certificate"},
    {"portfile", "FILE", "write the bound port into FILE once listening (for port 0)"},
    {"maxconnections", "N", "websockets served at once (default 512)"},
    {"maxperaddress", "N", "websockets served at once for one client address (default 16)"},
    {"idletimeout", "SECONDS", "a websocket that carries no datagram for that long is closed (default 10)"},
};

constexpr const char* DefaultListenAddress = "127.0.0.1";

void PrintHelp(std::FILE* Out) {
    std::fprintf(
        Out,
        "usage: IceboundGateway [options]\n"
        "Accepts the relay clients' websockets on the path /relay and hands each one's datagrams to\n"
        "the game host. Without -cert and -key it speaks plain websockets, for a TLS proxy in front.\n\n");
    for (const FGatewayOption& Option : Options) {
        // The left column is padded to 24 characters after two spaces and followed by one more, so
        // a line break inside a Help text needs 27 spaces after it to stay aligned.
        const FString Left = FString::Printf("-%s=%s", Option.Name, Option.Value);
        std::fprintf(Out, "  %-24s %s\n", *Left, Option.Help);
    }
    std::fprintf(Out, "  %-24s %s\n", "-help", "this text");
}

// Strips every leading dash or slash and ignores case, so "-help", "--HELP", "/?" and a bare
// "help" all count.
bool IsHelp(const FString& Token) {
    std::string_view Body(Token);
    while (!Body.empty() && (Body.front() == '-' || Body.front() == '/')) Body.remove_prefix(1);
    return FCString::Stricmp(Body, "help") == 0 || FCString::Stricmp(Body, "h") == 0 || Body == "?";
}

// The first argument that is not one of the options, with the reason; empty when all are known.
FString FindUnknownArgument(const char* CommandLine) {
    for (const FString& Token : FParse::Tokens(CommandLine)) {
        // The empty test comes first because the next one reads the first character.
        if (Token.empty() || (Token[0] != '-' && Token[0] != '/'))
            return FString::Printf("unexpected argument \"%s\"", *Token);
        // Only one prefix character is removed, so "--host=x" is looked up as "-host" and refused
        // as unknown.
        const std::string_view Body = std::string_view(Token).substr(1);
        // The first equals sign splits the token, so a value may itself contain one. Without any,
        // find gives npos and the whole body becomes the name. An empty value, as in "-cert=",
        // passes here.
        const size_t Equals = Body.find('=');
        const std::string_view Name = Body.substr(0, Equals);
        const FGatewayOption* Known = nullptr;
        for (const FGatewayOption& Option : Options)
            if (FCString::Stricmp(Name, Option.Name) == 0) Known = &Option;
        if (!Known) return FString::Printf("unknown option \"%s\"", *Token);
        if (Equals == std::string_view::npos)
            return FString::Printf("option \"%s\" needs a value: -%s=%s", *Token, Known->Name, Known->Value);
    }
    return FString();
}

bool IsLoopback(const FString& Address) {
    in_addr Parsed{};
    return ::inet_pton(AF_INET, *Address, &Parsed) == 1 && (ntohl(Parsed.s_addr) >> 24) == 127;
}

}  // namespace

int main(int argc, char** argv) {
    FCommandLine::SetFromArgs(argc, argv);
    const char* CommandLine = FCommandLine::Get();
    // Help is looked for in all tokens before any are checked, so "-bogus -help" still prints the
    // help and returns 0.
    for (const FString& Token : FParse::Tokens(CommandLine)) {
        if (IsHelp(Token)) {
            PrintHelp(stdout);
            return 0;
        }
    }
    FString Error = FindUnknownArgument(CommandLine);
    FGatewayOptions Parsed;
    if (Error.IsEmpty() && ParseGatewayOptions(CommandLine, Parsed, Error)) {
        // Nothing beyond this machine reaches the gateway unless -listen= says so.
        FString Listen;
        if (!FParse::Value(CommandLine, "listen=", Listen, false))
            Parsed.ListenAddress = DefaultListenAddress;
    }
    if (!Error.IsEmpty()) {
        std::fprintf(stderr, "gateway: %s\n(IceboundGateway -help lists the options)\n", *Error);
        return 2;
    }
    // This only warns; the gateway still starts, since a TLS proxy may stand in front.
    if (Parsed.CertFile.IsEmpty() && !IsLoopback(Parsed.ListenAddress))
        std::fprintf(
            stderr,
            "gateway: warning: plain websockets (no -cert and -key) on %s: the relay traffic crosses "
            "the network unencrypted and clients that expect wss:// cannot connect; give -cert= and "
            "-key=, or put a TLS proxy in front\n",
            *Parsed.ListenAddress);
    return RunGateway(Parsed);
}
