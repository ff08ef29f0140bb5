// How a streamer is set up, from the command line of a streamed player:
//   -PixelStreamingID=ID          starts the streaming module with a streamer of that id
//   -StreamListen=ADDR:PORT       where viewers connect (127.0.0.1:8880; [::1]:PORT for IPv6; port 0
//                                 picks a free one)
//   -cert=FILE -key=FILE          TLS with this PEM certificate chain and key (https and wss), as the
//                                 gateway takes them; without them plain http and ws
//   -StreamMaxViewers=N           viewers at once (4; 1..64)
//   -StreamQuality=Q              JPEG quality (75; 10..100)
//   -StreamMaxFPS=N               frames sent a second (30; 1..60)
//   -StreamPortFile=FILE          the bound port is written there once listening
#pragma once

#include "engine/core/String.h"

struct FStreamerOptions {
    FString Id;
    FString ListenAddress = "127.0.0.1";
    int32 ListenPort = 8880;
    FString CertFile;
    FString KeyFile;
    int32 MaxViewers = 4;
    int32 Quality = 75;
    int32 MaxFPS = 30;
    FString PortFile;

    // False with Error for a malformed or out-of-range value; Out is left as it was.
    static bool Parse(const char* CommandLine, FStreamerOptions& Out, FString& Error);
};
