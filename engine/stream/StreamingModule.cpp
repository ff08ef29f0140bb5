/*
 * Starts a streamer at module start-up when the command line names one, and owns it until
 * shutdown. LoadFromCommandLine registers the module in any case but loads it only for a
 * PixelStreamingID. When the options are bad or the server cannot start, StartupModule logs the
 * reason and leaves Streamer null, so FindStreamer then returns null for every id.
 */
#include "engine/stream/StreamingModule.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"

void FStreamingModule::LoadFromCommandLine(const char* CommandLine) {
    FModuleManager& Manager = FModuleManager::Get();
    Manager.RegisterModule(ModuleName, [] { return std::make_unique<FStreamingModule>(); });
    FString Id;
    if (FParse::Value(CommandLine, "PixelStreamingID=", Id)) Manager.LoadModule(ModuleName);
}

void FStreamingModule::StartupModule() {
    const char* Cmd = FCommandLine::Get();
    FStreamerOptions Options;
    FString Error;
    if (!FStreamerOptions::Parse(Cmd, Options, Error)) {
        UE_LOG(LogStream, Error, "No stream: %s", *Error);
        return;
    }
    if (Options.Id.IsEmpty()) {
        UE_LOG(LogStream, Error, "No stream: -PixelStreamingID= needs a name");
        return;
    }
    auto New = std::make_unique<FStreamer>(Options);
    if (!New->Start(Error)) {
        UE_LOG(LogStream, Error, "No stream %s: %s", *Options.Id, *Error);
        return;
    }
    // Only the pointer moves; the streamer stays at the address its frame listener and encoder
    // callback have captured.
    Streamer = std::move(New);
    UE_LOG(LogStream, Display, "Stream %s: open %s in a browser to play (at most %d viewers)", *Options.Id,
           *Streamer->GetUrl(), Options.MaxViewers);
    if (FParse::Param(Cmd, "nullrhi"))
        UE_LOG(LogStream, Warning, "Stream %s: nothing is rendered under -nullrhi, so viewers see no picture",
               *Options.Id);
}

// Destroys the streamer, which ends its listener and server; pointers got from FindStreamer dangle
// from here on.
void FStreamingModule::ShutdownModule() { Streamer.reset(); }

FStreamer* FStreamingModule::FindStreamer(const FString& Id) const {
    return Streamer && Streamer->GetId() == Id ? Streamer.get() : nullptr;
}
