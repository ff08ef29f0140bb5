// A streamer: one id, its server and encoder, and the frame listener that feeds them.
//
// Threading: made, read and destroyed on the game thread, where the renderer also calls its frame
// listener. A frame is taken only while someone watches, at most MaxFPS a second on a steady
// schedule, and only when the encoder is idle: the game never waits for the stream.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "engine/stream/FrameEncoder.h"
#include "engine/stream/StreamServer.h"
#include "engine/stream/StreamerOptions.h"

class FStreamer {
public:
    explicit FStreamer(const FStreamerOptions& Options);
    ~FStreamer();
    FStreamer(const FStreamer&) = delete;
    FStreamer& operator=(const FStreamer&) = delete;

    // Starts serving and listening for frames. False with Error when the server cannot start.
    bool Start(FString& Error);

    const FString& GetId() const { return Options.Id; }
    // The viewers watching now, by name.
    TArray<FString> GetConnectedPlayers() const { return Server.GetViewers(); }
    int32 GetPort() const { return Server.GetPort(); }
    // The page's address, e.g. "http://127.0.0.1:8880/".
    FString GetUrl() const;

    // Offers a finished frame; Read fills Width * Height * 4 bytes (B, G, R, unused; rows from the
    // bottom when bBottomUp) and is called only when the frame is taken. True when it was.
    bool OfferFrame(int32 Width, int32 Height, bool bBottomUp, const std::function<void(uint8*)>& Read);

    uint64 GetFramesEncoded() const { return Encoder.GetFramesEncoded(); }
    double GetMeanEncodeMs() const { return Encoder.GetMeanEncodeMs(); }
    // Game-thread time of a taken frame's read-back (it waits for the renderer to finish the frame).
    double GetMeanReadMs() const { return FramesRead ? ReadSeconds * 1000.0 / double(FramesRead) : 0.0; }
    uint64 GetFramesSent() const { return Server.GetFramesSent(); }

private:
    using FClock = std::chrono::steady_clock;

    FStreamerOptions Options;
    FStreamServer Server;
    FFrameEncoder Encoder;
    bool IsFrameDue(int32 Width, int32 Height);

    uint64 FrameListener = 0;
    FClock::time_point NextFrameAt{};
    double ReadSeconds = 0.0;
    uint64 FramesRead = 0;
};
