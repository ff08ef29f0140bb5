// The relay gateway: accepts websockets on "/relay" and bridges each one to a UDP socket of its
// own toward the game host. One binary message is one datagram, in both directions; text
// messages are ignored. The UDP socket is connected to the host, so datagrams from anyone else
// never reach the websocket.
//
// Limits: at most MaxConnections connections in all and MaxPerAddress from one address, counted
// from the accepted TCP connection on; the TLS handshake and the upgrade request must be done in
// HandshakeSeconds; a websocket that carries no datagram from its client for IdleSeconds is closed
// (a live relay client sends several a second). A bridge closes both its sockets as soon as its
// websocket ends, and the memory of closed bridges goes back to the system. Connection log lines
// are limited to a few per interval; the rest are summarised in one line.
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
    int32 MaxPerAddress = 16;
    int32 IdleSeconds = 10;
    int32 HandshakeSeconds = 10;
};

// Reads -listen=ADDR:PORT, -host=ADDR:PORT, -cert=, -key=, -portfile=, -maxconnections=,
// -maxperaddress= and -idletimeout= (seconds) from a command line. False with Error set for a
// malformed value.
bool ParseGatewayOptions(const char* CommandLine, FGatewayOptions& Out, FString& Error);

// Serves until SIGINT or SIGTERM; returns the process exit code.
int32 RunGateway(const FGatewayOptions& Options);
