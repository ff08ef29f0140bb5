// JPEG pictures of stream frames, with libjpeg-turbo's TurboJPEG.
//
// Threading: FFrameEncoder encodes on a thread of its own, one frame at a time. The game thread asks
// IsBusy, fills the frame buffer (BeginFrame) only while the encoder is idle and hands it over with
// SubmitFrame; the encoder thread reads it, calls OnEncoded with the picture and becomes idle again.
// So a frame is never copied on the way in, and a frame that comes while the encoder is busy is
// skipped rather than queued.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Containers.h"

// One TurboJPEG compressor; not shared between threads.
class FJpegEncoder {
public:
    FJpegEncoder();
    ~FJpegEncoder();
    FJpegEncoder(const FJpegEncoder&) = delete;
    FJpegEncoder& operator=(const FJpegEncoder&) = delete;

    // Pixels: 4 bytes each (B, G, R, unused); bBottomUp when the first row is the picture's bottom
    // (GL's order). Quality 1..100. False when the library refuses (the reason is logged).
    bool Encode(const uint8* Pixels, int32 Width, int32 Height, bool bBottomUp, int32 Quality,
                std::string& Out);

private:
    void* Handle = nullptr;
    uint8* Buffer = nullptr;
    unsigned long Capacity = 0;
};

using FJpegFrame = std::shared_ptr<const std::string>;

class FFrameEncoder {
public:
    using FOnEncoded = std::function<void(FJpegFrame Jpeg, int32 Width, int32 Height)>;

    FFrameEncoder(int32 Quality, FOnEncoded OnEncoded);
    ~FFrameEncoder();
    FFrameEncoder(const FFrameEncoder&) = delete;
    FFrameEncoder& operator=(const FFrameEncoder&) = delete;

    bool IsBusy() const { return bBusy.load(std::memory_order_acquire); }
    // The buffer for the next frame, Width * Height * 4 bytes laid out as Encode takes them; only
    // while not busy.
    uint8* BeginFrame(int32 Width, int32 Height, bool bBottomUp);
    void SubmitFrame();

    uint64 GetFramesEncoded() const { return FramesEncoded.load(); }
    // Mean time of one encode so far, in milliseconds.
    double GetMeanEncodeMs() const;

private:
    void Run();

    const int32 Quality;
    FOnEncoded OnEncoded;
    TArray<uint8> Pixels;
    int32 Width = 0, Height = 0;
    bool bBottomUp = true;
    std::atomic<bool> bBusy{false};
    std::atomic<uint64> FramesEncoded{0};
    std::atomic<uint64> EncodeMicros{0};
    std::mutex Lock;
    std::condition_variable Wake;
    bool bStop = false;
    std::thread Thread;
};
