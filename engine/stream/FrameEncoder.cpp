/*
 * Compresses raw frames to JPEG on a worker thread. The flag bBusy decides who owns the frame
 * buffer: the caller may fill it while the flag is false, and Run reads it while the flag is true.
 * The frame's fields therefore need no lock; the mutex only guards the sleeping and waking of the
 * worker.
 */
#include "engine/stream/FrameEncoder.h"

#include <turbojpeg.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

FJpegEncoder::FJpegEncoder() : Handle(tjInitCompress()) {}

FJpegEncoder::~FJpegEncoder() {
    if (Buffer) tjFree(Buffer);
    if (Handle) tjDestroy(Handle);
}

bool FJpegEncoder::Encode(const uint8* Pixels, int32 Width, int32 Height, bool bBottomUp, int32 Quality,
                          std::string& Out) {
    if (!Handle || !Pixels || Width <= 0 || Height <= 0) return false;
    // One buffer of the largest size a picture can take, so the library never reallocates.
    const unsigned long Needed = tjBufSize(Width, Height, TJSAMP_420);
    if (Needed > Capacity) {
        if (Buffer) tjFree(Buffer);
        Buffer = tjAlloc(static_cast<int>(Needed));
        Capacity = Buffer ? Needed : 0;
        if (!Buffer) return false;
    }
    // Holds the buffer's capacity on the way in and the JPEG's length on the way out.
    unsigned long Size = Capacity;
    const int Flags = TJFLAG_NOREALLOC | TJFLAG_FASTDCT | (bBottomUp ? TJFLAG_BOTTOMUP : 0);
    if (tjCompress2(Handle, Pixels, Width, Width * 4, Height, TJPF_BGRX, &Buffer, &Size, TJSAMP_420,
                    FMath::Clamp(Quality, 1, 100), Flags) != 0) {
        UE_LOG(LogStream, Warning, "JPEG encoding failed: %s", tjGetErrorStr2(Handle));
        return false;
    }
    Out.assign(reinterpret_cast<const char*>(Buffer), Size);
    return true;
}

// Thread is the last member, so all that Run uses is built before it starts.
FFrameEncoder::FFrameEncoder(int32 InQuality, FOnEncoded InOnEncoded)
    : Quality(InQuality), OnEncoded(std::move(InOnEncoded)), Thread([this] { Run(); }) {}

// A picture being encoded is finished and delivered before join returns; one submitted but not
// begun is discarded.
FFrameEncoder::~FFrameEncoder() {
    {
        std::lock_guard Guard(Lock);
        bStop = true;
    }
    Wake.notify_one();
    Thread.join();
}

uint8* FFrameEncoder::BeginFrame(int32 InWidth, int32 InHeight, bool bInBottomUp) {
    if (IsBusy() || InWidth <= 0 || InHeight <= 0) return nullptr;
    Width = InWidth;
    Height = InHeight;
    bBottomUp = bInBottomUp;
    Pixels.resize(size_t(Width) * size_t(Height) * 4);
    return Pixels.data();
}

void FFrameEncoder::SubmitFrame() {
    {
        std::lock_guard Guard(Lock);
        if (bBusy.load() || Pixels.IsEmpty()) return;
        // Set under the lock, so the change cannot fall between the worker's check and its sleep
        // and lose the wake-up.
        bBusy.store(true, std::memory_order_release);
    }
    Wake.notify_one();
}

double FFrameEncoder::GetMeanEncodeMs() const {
    const uint64 Frames = FramesEncoded.load();
    // Three frames in 12000 microseconds give 4.0 ms; failed encodes are not counted.
    return Frames ? double(EncodeMicros.load()) / 1000.0 / double(Frames) : 0.0;
}

void FFrameEncoder::Run() {
    FJpegEncoder Encoder;
    for (;;) {
        {
            std::unique_lock Guard(Lock);
            Wake.wait(Guard, [this] { return bStop || bBusy.load(); });
            if (bStop) return;
        }
        const auto Start = std::chrono::steady_clock::now();
        auto Jpeg = std::make_shared<std::string>();
        const bool bOk = Encoder.Encode(Pixels.data(), Width, Height, bBottomUp, Quality, *Jpeg);
        // Copied while still busy, because BeginFrame may overwrite both once the flag is cleared.
        const int32 W = Width, H = Height;
        if (bOk) {
            EncodeMicros += uint64(std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - Start)
                                       .count());
            ++FramesEncoded;
        }
        // Idle again before the picture goes out: the next frame can be read back meanwhile.
        bBusy.store(false, std::memory_order_release);
        if (bOk && OnEncoded) OnEncoded(std::move(Jpeg), W, H);
    }
}
