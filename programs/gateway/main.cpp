// The relay gateway program; see GatewayServer.h.
#include <cstdio>

#include "engine/core/CommandLine.h"
#include "programs/gateway/GatewayServer.h"

int main(int argc, char** argv) {
    FCommandLine::SetFromArgs(argc, argv);
    FGatewayOptions Options;
    FString Error;
    if (!ParseGatewayOptions(FCommandLine::Get(), Options, Error)) {
        std::fprintf(stderr, "gateway: %s\n", *Error);
        std::fprintf(stderr,
                     "usage: IceboundGateway [-listen=ADDR:PORT] [-host=ADDR:PORT] [-cert=FILE -key=FILE] "
                     "[-portfile=FILE] [-maxconnections=N]\n");
        return 2;
    }
    return RunGateway(Options);
}
