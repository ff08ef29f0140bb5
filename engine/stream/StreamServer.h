// The streamer's HTTP and websocket server.
//
// Paths: GET "/" is the viewer's page, GET "/viewer.js" its script, and a websocket upgrade on
// "/stream" makes the connection a viewer; everything else is refused. A viewer receives every
// frame as one binary message holding a JPEG picture and sends its keys and mouse back in the
// format of ViewerMessage.h; a viewer who sends anything else, too much or too fast is dropped.
//
// Safety: a browser's websocket must come from the page's own origin (Origin equals the scheme and
// Host), and while the server listens on a loopback address the Host must name the loopback too,
// so no other site can drive the player, not even through a name that resolves to this machine.
// Requests are bounded in size and time; viewers are counted against a cap.
//
// Threading: one network thread runs every connection. Broadcast may be called from any thread
// (the encoder's); it hands each viewer the newest picture and never queues more than one behind
// the one being written, so a slow viewer gets fewer frames, not more memory. The viewer list is
// read from any thread. Decoded input goes to the platform's external input queue.
#pragma once

#include <memory>

#include "engine/core/Containers.h"
#include "engine/core/String.h"
#include "engine/stream/FrameEncoder.h"
#include "engine/stream/StreamerOptions.h"

inline constexpr int32 MaxViewerMessagesPerSecond = 1000;

class FStreamServer {
public:
    FStreamServer(const FStreamerOptions& Options);
    ~FStreamServer();
    FStreamServer(const FStreamServer&) = delete;
    FStreamServer& operator=(const FStreamServer&) = delete;

    // Loads the certificate (when given), binds and starts serving. False with Error otherwise.
    bool Start(FString& Error);
    void Stop();
    int32 GetPort() const;
    bool IsSecure() const;

    // The connected viewers' names ("Viewer1", "Viewer2" ...), in the order they came.
    TArray<FString> GetViewers() const;
    int32 NumViewers() const;
    // Sends a frame of Width x Height to every viewer.
    void Broadcast(FJpegFrame Jpeg, int32 Width, int32 Height);
    // Frames handed to the network so far, over all viewers.
    uint64 GetFramesSent() const;

    struct FState;

private:
    std::shared_ptr<FState> State;
};
