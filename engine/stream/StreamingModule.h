// The streaming module, loaded by the name "PixelStreaming2" when the command line has
// "PixelStreamingID=": it runs the streamer of that id (options in StreamerOptions.h), and the player
// controller finds the streamer by id to count its viewers. Game thread only.
#pragma once

#include <memory>

#include "engine/core/ModuleManager.h"
#include "engine/stream/Streamer.h"

class FStreamingModule : public IModuleInterface {
public:
    static constexpr const char* ModuleName = "PixelStreaming2";

    // Registers the module and loads it when the command line asks for a streamer; the main loop
    // calls it at start-up.
    static void LoadFromCommandLine(const char* CommandLine);

    void StartupModule() override;
    void ShutdownModule() override;

    // The streamer with that id, or null.
    FStreamer* FindStreamer(const FString& Id) const;

private:
    std::unique_ptr<FStreamer> Streamer;
};
