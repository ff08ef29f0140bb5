/*
 * Takes a started game through a relay into a match and brings it back after a failure. Init
 * decides once whether this run uses the relay, then registers a ticker and two engine failure
 * handlers, which Shutdown removes again. TickConnection advances from relay to travel to play
 * over several calls, and SetStatus is the shared way back: it clears the relay and bJoining so
 * that later ticks start over. A missing name holds the sequence before the first relay, and
 * bOutdated stops it.
 */
#include "game/client/JIGameInstance.h"

#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ConfigCache.h"
#include "engine/core/FileManager.h"
#include "engine/core/Parse.h"
#include "engine/core/Paths.h"
#include "engine/core/PlatformTime.h"
#include "engine/net/NetDriver.h"
#include "engine/net/NetworkVersion.h"
#include "engine/world/World.h"
#include "game/client/JIRelay.h"

namespace {

constexpr float TickInterval = 0.1f;
// Compared with the file size at Init only, so the log may grow past this during a session.
constexpr int64 MaxClientLogBytes = 524288;
constexpr double JoinTimeoutSeconds = 15.0;
constexpr double AutoUpdateDelaySeconds = 3.0;
const char* const ServerSection = "JollyIcebound.Server";

// Next attempt after each kind of failure, in seconds.
constexpr double RetryAfterRelayFailed = 4.0;
constexpr double RetryAfterLost = 3.0;
constexpr double RetryAfterNoAnswer = 2.0;
constexpr double RetryAfterTravelFailure = 3.0;

FString GameSettingsFile() { return FPaths::Combine(FPaths::ProjectConfigDir(), "DefaultGame.ini"); }

// A token that keeps relay mode: a switch, the project's name, or the project file.
bool KeepsRelayMode(const FString& Token) {
    return Token.StartsWith("-") || Token.Equals("JollyIcebound", ESearchCase::IgnoreCase) ||
           Token.Equals(FApp::GetProjectName(), ESearchCase::IgnoreCase) ||
           Token.EndsWith(".uproject", ESearchCase::IgnoreCase);
}

}  // namespace

FString UJIGameInstance::ConnectingText() const { return "Connecting to " + ServerHost + " ..."; }

FString UJIGameInstance::DownloadText() const {
    return "A new version of Icebound is out - download it again from " + ServerHost;
}

// Returns null for a null object, an object without a world, or a game instance of another class.
UJIGameInstance* UJIGameInstance::Get(const UObject* WorldContextObject) {
    if (!WorldContextObject) return nullptr;
    UWorld* World = WorldContextObject->GetWorld();
    return World ? Cast<UJIGameInstance>(World->GetGameInstance()) : nullptr;
}

void UJIGameInstance::Init() {
    Super::Init();
    const char* CommandLine = FCommandLine::Get();
    bOnline = !FParse::Param(CommandLine, "JIOffline");
    if (bOnline) {
        // A map or a server address on the command line means the engine opens it itself.
        const char* Stream = CommandLine;
        FString Token;
        while (FParse::Token(Stream, Token)) {
            if (!KeepsRelayMode(Token)) {
                bOnline = false;
                break;
            }
        }
    }
    if (!bOnline) return;

    FString SavedName;
    // A stored name shorter than two characters counts as not chosen, and TickConnection then
    // makes no relay until OnNameChosen is called.
    bNameChosen = GConfig->GetString("JollyIcebound", "Name", SavedName, GGameUserSettingsIni) &&
                  SavedName.CharLen() >= 2;

    // The host has to be read first, because the default relay URL is built from it. The command
    // line comes last and so overrides both sources.
    GConfig->GetString(ServerSection, "ServerHost", ServerHost, GameSettingsFile());
    if (!GConfig->GetString(ServerSection, "RelayUrl", RelayUrl, GameSettingsFile()) || RelayUrl.IsEmpty())
        RelayUrl = "wss://" + ServerHost + "/relay";
    FParse::Value(CommandLine, "JIRelay=", RelayUrl);

    const FString LogPath = GetClientLogPath();
    // An oversized log is removed before this start writes its first line, which would otherwise
    // be lost with it.
    if (IFileManager::Get().FileSize(*LogPath) > MaxClientLogBytes) IFileManager::Get().Delete(*LogPath);

    WriteClientLog(FString::Printf(
        "Game started (version %s, network %u, relay %s, name %s)", *FNetworkVersion::GetProjectVersion(),
        FNetworkVersion::GetLocalNetworkVersion(), *RelayUrl, bNameChosen ? *SavedName : "not chosen yet"));
    StatusText = ConnectingText();
    ReadUpdateFailure();
    // This switch enters the outdated state without a server having reported it; OutdatedAt is set
    // too, as the auto-update wait counts from it.
    if (FParse::Param(CommandLine, "JIFakeOutdated")) {
        bOutdated = true;
        OutdatedAt = FPlatformTime::Seconds();
        StatusText = "A new version of Icebound is out";
    }
    bAutoUpdate = FParse::Param(CommandLine, "JIAutoUpdate");
    if (GEngine) {
        NetworkFailureHandle =
            GEngine->OnNetworkFailure().AddUObject(this, &UJIGameInstance::HandleNetworkFailure);
        TravelFailureHandle =
            GEngine->OnTravelFailure().AddUObject(this, &UJIGameInstance::HandleTravelFailure);
    }
    // The callback holds a bare this pointer, so Shutdown has to remove the ticker before the
    // object goes away.
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker([this](float Delta) { return TickConnection(Delta); },
                                                        TickInterval);
}

void UJIGameInstance::Shutdown() {
    // The ticker goes first, so that no later tick can create a relay while the rest is taken
    // down.
    if (TickerHandle.IsValid()) {
        FTSTicker::RemoveTicker(TickerHandle);
        TickerHandle.Reset();
    }
    if (GEngine) {
        // Zero means never bound, as in a run that left Init early because it was not online.
        if (NetworkFailureHandle) GEngine->OnNetworkFailure().Remove(NetworkFailureHandle);
        if (TravelFailureHandle) GEngine->OnTravelFailure().Remove(TravelFailureHandle);
        NetworkFailureHandle = TravelFailureHandle = 0;
    }
    if (Relay) {
        Relay->Shutdown();
        Relay.reset();
    }
    Super::Shutdown();
}

// Every path returns true, which keeps the ticker registered; waiting is done by returning early
// and looking again on the next tick.
bool UJIGameInstance::TickConnection(float DeltaSeconds) {
    const double Now = FPlatformTime::Seconds();
    if (bOutdated) {
        // The wait leaves the status on screen for 3 s before the updater starts, and bUpdating
        // guards against a second start.
        if (bAutoUpdate && !bUpdating && Now - OutdatedAt > AutoUpdateDelaySeconds) StartUpdater();
        return true;
    }

    UWorld* World = GetWorld();
    if (World && World->GetNetDriver() && World->GetNetMode() == NM_Client) {
        // In a game joined without a relay there is nothing to watch.
        if (!Relay) return true;
        if (Relay->bFailed.load()) {
            WriteClientLog("Relay lost in game: " + FString(Relay->Error));
            // The handler of this broadcast drops the relay, so it happens once.
            if (GEngine)
                GEngine->BroadcastNetworkFailure(World, World->GetNetDriver(),
                                                 ENetworkFailure::ConnectionLost, "relay closed");
            return true;
        }
        // bJoining is still set on the first tick in the game, so the line is logged once per
        // join. Clearing Attempts lets the next reconnect count from one again.
        if (bJoining) WriteClientLog("Joined the server");
        StatusText.Empty();
        bJoining = false;
        Attempts = 0;
        return true;
    }

    if (!bNameChosen) {
        StatusText = "Choose your name to play";
        return true;
    }

    if (!World || bJoining) {
        const FWorldContext* Context = GEngine ? &GEngine->GetWorldContext() : nullptr;
        // The timeout and relay checks below apply only while the connection is pending. Once it
        // no longer is, the game is loading and this just waits.
        if (!Context || !Context->bPendingNetGame) {
            if (bJoining) StatusText = "Loading the game ...";
            return true;
        }
        if (Relay && Relay->bFailed.load()) {
            WriteClientLog("Relay lost while joining: " + Relay->Error);
            // The pending connection is cancelled before SetStatus drops the relay it runs
            // through, so the next attempt does not start beside it.
            if (World) GEngine->CancelPending(World);
            // A join begun at 100 s is given up on the first tick after 115 s, but a failed relay
            // ends it without waiting that long.
            SetStatus("Lost the connection - reconnecting ...", RetryAfterLost);
        } else if (Now - JoinStartedAt > JoinTimeoutSeconds) {
            WriteClientLog("No answer from the server in 15 s");
            if (World) GEngine->CancelPending(World);
            SetStatus("The server did not answer - trying again ...", RetryAfterNoAnswer);
        }
        return true;
    }

    if (!Relay) {
        // NextAttemptAt starts at 0, so the first attempt is immediate.
        if (Now < NextAttemptAt) return true;
        ++Attempts;
        Relay = RelayFactory ? RelayFactory() : std::make_shared<FJIRelay>();
        Relay->Start(RelayUrl);
        // Later attempts keep the failure text on show instead of flickering back to the
        // connecting text.
        if (Attempts == 1) StatusText = ConnectingText();
        return true;
    }

    if (Relay->bFailed.load()) {
        WriteClientLog("Relay failed: " + Relay->Error);
        SetStatus("Can't reach the Icebound server (is it online?) - retrying ...", RetryAfterRelayFailed);
        return true;
    }

    // The game connects to the relay's port on this machine, not to the server itself. With
    // neither flag set the relay is still connecting, and the tick changes nothing.
    if (Relay->bConnected.load()) {
        const FString Address = FString::Printf("127.0.0.1:%d", Relay->LocalPort);
        WriteClientLog("Relay connected, joining the server (" + Address + ")");
        StatusText = "Joining the game ...";
        JoinStartedAt = Now;
        // Set before the travel call, so that a failure reported from inside it can clear the flag
        // through SetStatus without being overwritten here.
        bJoining = true;
        if (GEngine) GEngine->SetClientTravel(World, Address, TRAVEL_Absolute);
    }
    return true;
}

void UJIGameInstance::SetStatus(const FString& Text, double Delay) {
    if (Relay) {
        Relay->Shutdown();
        Relay.reset();
    }
    bJoining = false;
    StatusText = Text;
    // With a delay of 3 s, a failure at 50 s lets ticks make a new relay from 53 s on; a delay of
    // 0 allows it on the next tick.
    NextAttemptAt = FPlatformTime::Seconds() + Delay;
}

void UJIGameInstance::HandleNetworkFailure(UWorld* World, UNetDriver* NetDriver,
                                           ENetworkFailure::Type FailureType, const FString& ErrorString) {
    if (!bOnline) return;
    WriteClientLog(FString::Printf(
        "Network failure %s on %s (%s, net mode %d): %s", ENetworkFailure::ToString(FailureType),
        NetDriver ? *NetDriver->GetNetDriverName() : "no driver", World ? *World->GetMapName() : "no world",
        World ? static_cast<int32>(World->GetNetMode()) : -1, *ErrorString));
    // Later failures are still logged, but they must not replace the outdated message or move
    // OutdatedAt, which would restart the auto-update wait.
    if (bOutdated) return;
    if (FailureType == ENetworkFailure::OutdatedClient || FailureType == ENetworkFailure::OutdatedServer) {
        bOutdated = true;
        OutdatedAt = FPlatformTime::Seconds();
        // The zero delay causes no retry, because TickConnection returns early while bOutdated is
        // set.
        SetStatus(OutdatedStatus(), 0.0);
        WriteClientLog(
            FString::Printf("The server runs another version than this game (%s): stopped reconnecting, "
                            "asking for the new download",
                            *FNetworkVersion::GetProjectVersion()));
        return;
    }
    SetStatus("Lost the connection - reconnecting ...", RetryAfterLost);
}

void UJIGameInstance::HandleTravelFailure(UWorld* World, ETravelFailure::Type FailureType,
                                          const FString& ErrorString) {
    if (!bOnline) return;
    WriteClientLog(FString::Printf("Travel failure %s (%s): %s", ETravelFailure::ToString(FailureType),
                                   World ? *World->GetMapName() : "no world", *ErrorString));
    // A travel failure that follows a version mismatch must not bring back the retry text.
    if (bOutdated) return;
    SetStatus("Could not join - retrying ...", RetryAfterTravelFailure);
}

void UJIGameInstance::OnNameChosen() {
    if (bNameChosen || !bOnline) return;
    bNameChosen = true;
    StatusText = ConnectingText();
    // Clears any remaining delay, so the next tick makes the relay. A second call changes nothing,
    // which protects a connection already under way.
    NextAttemptAt = 0.0;
}
