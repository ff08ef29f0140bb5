// The game instance: run mode, the relay client's connection state machine, the client log and
// the self-update.
//
// In relay mode a core-ticker callback runs TickConnection every 0.1 s. Each tick derives the
// state from the flags below, in this order: outdated, in game, no name, joining, no relay,
// relay failed, relay connected, still connecting. Every failure goes through SetStatus, which
// drops the relay and sets the time of the next attempt, so at most one relay exists at a time.
// All of it runs on the game thread; times are platform seconds (FPlatformTime::Seconds).
//
// Settings: the server's host name and the default relay URL are read from the section
// "JollyIcebound.Server" (keys "ServerHost" and "RelayUrl") of the project's DefaultGame.ini;
// "JIRelay=" on the command line replaces the URL.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/DateTime.h"
#include "engine/core/Ticker.h"
#include "engine/world/Engine.h"
#include "engine/world/GameInstance.h"

class FJIRelay;
class UNetDriver;

class UJIGameInstance : public UGameInstance {
    DECLARE_CLASS(UJIGameInstance, UGameInstance)
public:
    UJIGameInstance() = default;

    void Init() override;
    void Shutdown() override;

    bool TickConnection(float DeltaSeconds);
    void HandleNetworkFailure(UWorld* World, UNetDriver* NetDriver, ENetworkFailure::Type FailureType,
                              const FString& ErrorString);
    void HandleTravelFailure(UWorld* World, ETravelFailure::Type FailureType, const FString& ErrorString);
    void SetStatus(const FString& Text, double Delay);
    void OnNameChosen();
    static UJIGameInstance* Get(const UObject* WorldContextObject);

    // Client log and self-update (JIClientLog.cpp, JIUpdater.cpp).
    void WriteClientLog(const FString& Text);
    bool CanSelfUpdate() const;
    void StartUpdater();
    // Takes the note a failed updater run left for this start (the reason, in UpdateFailure).
    void ReadUpdateFailure();
    // The status while the server runs another version.
    FString OutdatedStatus() const;
    // One line of the client log: the UTC stamp, the text on one line, CR LF.
    static FString FormatClientLogLine(const FDateTime& UtcTime, const FString& Text);
    static FString GetClientLogPath();

    bool bOnline = false;
    bool bNameChosen = false;
    bool bOutdated = false;
    bool bUpdating = false;
    FString UpdateFailure;
    double OutdatedAt = 0.0;
    FString RelayUrl;
    std::shared_ptr<FJIRelay> Relay;
    FString StatusText;
    double NextAttemptAt = 0.0;
    double JoinStartedAt = 0.0;
    bool bJoining = false;
    int32 Attempts = 0;
    FTSTicker::FDelegateHandle TickerHandle;

    // The server's host name (a setting), shown in status texts.
    FString ServerHost;
    // Makes each relay; tests put fakes here. Null makes an FJIRelay.
    std::function<std::shared_ptr<FJIRelay>()> RelayFactory;

private:
    FString ConnectingText() const;
    FString DownloadText() const;
    // The updater's failure: status and log line.
    void UpdaterFailed(const FString& LogLine);

    // Read once per process, at Init.
    bool bAutoUpdate = false;
    int32 NetworkFailureHandle = 0;
    int32 TravelFailureHandle = 0;
};
