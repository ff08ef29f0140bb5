/*
 * Takes finished frames from the renderer, has them encoded as JPEG and passes the pictures on to
 * the viewers. Start opens the server before it registers a frame listener; the listener goes
 * through OfferFrame, which asks IsFrameDue, reads the pixels into the encoder's buffer and
 * submits them. The encoder's callback then broadcasts the result.
 */
#include "engine/stream/Streamer.h"

#include "engine/render/FrameReadback.h"

// The encoder's callback uses Server, so Server must stay declared before Encoder: members are
// destroyed in reverse order, and the encoder goes first.
FStreamer::FStreamer(const FStreamerOptions& InOptions)
    : Options(InOptions),
      Server(InOptions),
      Encoder(InOptions.Quality, [this](FJpegFrame Jpeg, int32 Width, int32 Height) {
          Server.Broadcast(std::move(Jpeg), Width, Height);
      }) {}

FStreamer::~FStreamer() {
    // The listener captures this, so it must be gone before the object is.
    if (FrameListener) RemoveFrameListener(FrameListener);
    Server.Stop();
}

bool FStreamer::Start(FString& Error) {
    if (!Server.Start(Error)) return false;
    if (!FrameListener)
        FrameListener = AddFrameListener([this](int32 Width, int32 Height) {
            OfferFrame(Width, Height, true,
                       [Width, Height](uint8* Out) { ReadFrameBGRX(Width, Height, Out); });
        });
    return true;
}

FString FStreamer::GetUrl() const {
    const bool bV6 = Options.ListenAddress.Find(":") != INDEX_NONE;
    const FString Host = bV6 ? "[" + Options.ListenAddress + "]" : Options.ListenAddress;
    return FString::Printf("%s://%s:%d/", Server.IsSecure() ? "https" : "http", *Host, GetPort());
}

bool FStreamer::IsFrameDue(int32 Width, int32 Height) {
    if (Width <= 0 || Height <= 0 || Server.NumViewers() == 0 || Encoder.IsBusy()) return false;
    const FClock::time_point Now = FClock::now();
    if (Now < NextFrameAt) return false;
    // A steady schedule: a frame that comes a little late does not push the next one back, so the
    // rate holds even when the game's frames do not divide it evenly.
    const auto Interval =
        std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(1.0 / Options.MaxFPS));
    // At 30 a second the interval is 33.3 ms: a frame due at 100 and taken at 110 puts the next at
    // 133.3, not 143.3. One taken at 200 is over an interval late, so the schedule restarts at
    // 233.3 instead of catching up in a burst.
    NextFrameAt = Now - NextFrameAt > Interval ? Now + Interval : NextFrameAt + Interval;
    return true;
}

bool FStreamer::OfferFrame(int32 Width, int32 Height, bool bBottomUp,
                           const std::function<void(uint8*)>& Read) {
    if (!IsFrameDue(Width, Height)) return false;
    uint8* Pixels = Encoder.BeginFrame(Width, Height, bBottomUp);
    if (!Pixels) return false;
    const FClock::time_point ReadAt = FClock::now();
    Read(Pixels);
    ReadSeconds += std::chrono::duration<double>(FClock::now() - ReadAt).count();
    ++FramesRead;
    Encoder.SubmitFrame();
    return true;
}
