// A scratch root and user folder for the game instance's tests: the root holds the game's
// settings (and, when a test wants one, the updater script); the user folder gets the settings
// file and the client log. The command line, the root and the config cache are restored after.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/CommandLine.h"
#include "engine/core/ConfigCache.h"
#include "engine/core/FileHelper.h"
#include "game/client/JIGameInstance.h"

class FJIClientTestBed {
public:
    void SetUpBed() {
        static int32 Counter = 0;
        Scratch = std::filesystem::temp_directory_path() /
                  ("icebound_client_" + std::to_string(getpid()) + "_" + std::to_string(++Counter));
        Root = Scratch / "game";
        UserDir = Scratch / "user";
        std::filesystem::create_directories(Root / "Config");
        std::filesystem::create_directories(UserDir);
        std::ofstream(Root / "Config" / "DefaultGame.ini")
            << "[JollyIcebound.Server]\nServerHost=test.host\n";
        const char* OldRootValue = getenv("ICEBOUND_ROOT");
        OldRoot = OldRootValue ? OldRootValue : "";
        setenv("ICEBOUND_ROOT", Root.c_str(), 1);
        OldCommandLine = FCommandLine::Get();
    }
    void TearDownBed() {
        FCommandLine::Set(OldCommandLine);
        if (OldRoot.empty())
            unsetenv("ICEBOUND_ROOT");
        else
            setenv("ICEBOUND_ROOT", OldRoot.c_str(), 1);
        GConfig->Reset();
        FConfigCacheIni::InitializeConfigSystem();
        std::error_code Ignored;
        std::filesystem::remove_all(Scratch, Ignored);
    }

    // The game's command line, with the scratch user folder unless it names its own.
    void SetCommandLine(const FString& CommandLine) {
        FString Full = CommandLine;
        if (!CommandLine.Contains("userdir="))
            Full += " " + FCommandLine::QuoteArgument(FString("-userdir=" + UserDir.string()));
        FCommandLine::Set(Full);
        GConfig->Reset();
        FConfigCacheIni::InitializeConfigSystem();
    }

    void WriteUpdaterScript(const std::string& Body) {
        std::ofstream(Root / "Update Jolly Icebound.sh") << Body;
    }

    TArray<FString> ReadClientLog() const {
        TArray<FString> Lines;
        FFileHelper::LoadFileToStringArray(Lines, *UJIGameInstance::GetClientLogPath());
        return Lines;
    }
    int32 CountLogLines(const FString& Text) const {
        int32 Count = 0;
        for (const FString& Line : ReadClientLog()) Count += Line.EndsWith(Text) ? 1 : 0;
        return Count;
    }

    std::filesystem::path Scratch;
    std::filesystem::path Root;
    std::filesystem::path UserDir;
    std::string OldRoot;
    FString OldCommandLine;
};
