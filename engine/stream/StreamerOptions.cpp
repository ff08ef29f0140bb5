/*
 * Turns the command line into a checked set of streamer options. Parse fills a local copy that
 * starts from the defaults and assigns it to Out only after every check has passed, so a failure
 * leaves the caller's options alone. ParseBounded handles the three numeric options, and the first
 * bad one ends the parse with its message.
 */
#include "engine/stream/StreamerOptions.h"

#include "engine/core/IpEndpoint.h"
#include "engine/core/Parse.h"

namespace {
// A whole decimal number within Low..High.
bool ParseBounded(const char* CommandLine, const char* Name, int32 Low, int32 High, int32& Out,
                  FString& Error) {
    FString Text;
    // An absent option is no error: Out keeps the default it came with.
    if (!FParse::Value(CommandLine, Name, Text)) return true;
    int64 Value = 0;
    // The length limit keeps Value below 1,000,000, so it cannot overflow. Signs, spaces and an
    // empty text fail, and one bad character keeps bDigits false for the rest.
    bool bDigits = !Text.IsEmpty() && Text.Len() <= 6;
    for (const char C : Text) {
        bDigits = bDigits && C >= '0' && C <= '9';
        if (bDigits) Value = Value * 10 + (C - '0');
    }
    if (!bDigits || Value < Low || Value > High) {
        Error = FString::Printf("-%s needs a number from %d to %d", Name, Low, High);
        return false;
    }
    Out = static_cast<int32>(Value);
    return true;
}
}  // namespace

bool FStreamerOptions::Parse(const char* CommandLine, FStreamerOptions& Out, FString& Error) {
    FStreamerOptions Result;
    FParse::Value(CommandLine, "PixelStreamingID=", Result.Id);
    FString Text;
    if (FParse::Value(CommandLine, "StreamListen=", Text, false) &&
        !FIpEndpoint::Parse(Text, FIpEndpoint::EFamily::V4OrV6, Result.ListenAddress, Result.ListenPort)) {
        Error = "-StreamListen= needs an IP address and a port, e.g. 127.0.0.1:8880 or [::1]:8880";
        return false;
    }
    FParse::Value(CommandLine, "cert=", Result.CertFile, false);
    FParse::Value(CommandLine, "key=", Result.KeyFile, false);
    // Both empty means plain http; exactly one of them is refused.
    if (Result.CertFile.IsEmpty() != Result.KeyFile.IsEmpty()) {
        Error = "-cert= and -key= go together";
        return false;
    }
    FParse::Value(CommandLine, "StreamPortFile=", Result.PortFile, false);
    if (!ParseBounded(CommandLine, "StreamMaxViewers=", 1, 64, Result.MaxViewers, Error) ||
        !ParseBounded(CommandLine, "StreamQuality=", 10, 100, Result.Quality, Error) ||
        !ParseBounded(CommandLine, "StreamMaxFPS=", 1, 60, Result.MaxFPS, Error))
        return false;
    Out = Result;
    return true;
}
