// The relay gateway: accepts websockets on "/relay" and bridges each one to a UDP socket of its
// own toward the game host. One binary message is one datagram, in both directions; text
// messages are ignored. The UDP socket is connected to the host, so datagrams from anyone else
// never reach the websocket.
//
// TLS when a certificate and key are given, else plain websockets (behind a TLS proxy). Everything
// runs asynchronously on one network thread.
#pragma once

#include "engine/core/String.h"

struct FGatewayOptions {
    FString ListenAddress = "0.0.0.0";
    int32 ListenPort = 8443;
    FString HostAddress = "127.0.0.1";
    int32 HostPort = 7777;
    FString CertFile;  // PEM certificate chain; TLS when set
    FString KeyFile;   // PEM private key
    FString PortFile;  // when set, the bound port is written there once listening
    int32 MaxConnections = 512;
};

// Reads -listen=ADDR:PORT, -host=ADDR:PORT, -cert=, -key=, -portfile=, -maxconnections= from a
// command line. False with Error set for a malformed value.
bool ParseGatewayOptions(const char* CommandLine, FGatewayOptions& Out, FString& Error);

// Serves until SIGINT or SIGTERM; returns the process exit code.
int32 RunGateway(const FGatewayOptions& Options);
