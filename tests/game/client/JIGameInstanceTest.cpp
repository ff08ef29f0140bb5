// The relay client's connection state machine against a fake relay, the engine's failure events
// and the manual platform clock, stepped by the core ticker as the main loop would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/CommandLine.h"
#include "engine/core/ConfigCache.h"
#include "engine/core/FileHelper.h"
#include "engine/core/Paths.h"
#include "engine/core/PlatformTime.h"
#include "engine/net/NetDriver.h"
#include "engine/net/NetworkVersion.h"
#include "engine/world/World.h"
#include "game/client/JIGameInstance.h"
#include "game/client/JIRelay.h"
#include "tests/game/client/JIClientTestBed.h"

namespace {

// A relay whose state the test sets by hand; it opens nothing.
class FFakeRelay : public FJIRelay {
public:
    bool Start(const FString& Url) override {
        StartedUrl = Url;
        // Started is static, so the count runs on across the tests of one process and no two fakes
        // share a port. Expected texts therefore have to read LocalPort from the relay instead of
        // assuming 40001.
        LocalPort = 40000 + ++Started;
        return true;
    }
    // Leaves Error and bFailed as they are and counts the calls, so a test can tell that a lost
    // relay was shut down once and not again on later ticks.
    void Shutdown() override {
        ++ShutdownCalls;
        bConnected.exchange(0);
    }
    // Sets the text before the flag, so code that sees bFailed finds Error filled in. Nothing is
    // called back: the game instance notices the failure at its next tick, which is why tests
    // follow this with Step.
    void Fail(const FString& Text) {
        Error = Text;
        bFailed.exchange(1);
        bConnected.exchange(0);
    }
    FString StartedUrl;
    int32 ShutdownCalls = 0;
    inline static int32 Started = 0;
};

class FConnectionTest : public testing::Test, public FJIClientTestBed {
public:
    void SetUp() override {
        SetUpBed();
        Engine.DefaultMapURL = "Entry";
        GEngine = &Engine;
        Entry.SetMapName("Entry");
        Client.SetMapName("Lobby");
        Client.SetNetMode(NM_Client);
        Driver = NewObject<UNetDriver>();
        Client.SetNetDriver(Driver);
        // The clock has to be manual before Start, because the retry and join times are measured
        // on it. From here on it moves only through Step.
        FPlatformTime::SetManualSeconds(1000.0);
    }
    void TearDown() override {
        // GI is null after the tests that loop over cases, as they shut down each instance
        // themselves. For the others, Shutdown must take the ticker away while the fixture still
        // exists, since RelayFactory captures the fixture.
        if (GI) GI->Shutdown();
        Client.SetNetDriver(nullptr);
        GEngine = nullptr;
        FPlatformTime::ClearManualSeconds();
        TearDownBed();
    }

    // Starts the game instance with this command line and a saved name.
    void Start(const FString& CommandLine, const char* SavedName = "Snowy") {
        SetCommandLine(CommandLine);
        // A null SavedName leaves the settings untouched; a short one such as "X" is stored as it
        // is, so that the game instance has to judge it.
        if (SavedName) {
            GConfig->SetString("JollyIcebound", "Name", SavedName, GGameUserSettingsIni);
            GConfig->Flush(false);
        }
        GI = NewObject<UJIGameInstance>();
        // Set before Init, so the first attempt already gets a fake. Relays keeps a second shared
        // pointer to it, which lets a test read ShutdownCalls after the game instance has dropped
        // its own.
        GI->RelayFactory = [this] {
            auto Relay = std::make_shared<FFakeRelay>();
            Relays.Add(Relay);
            return Relay;
        };
        // Each Start adds another handler and none is removed here, so after two starts one
        // failure would be recorded twice. A test that compares Broadcasts may call Start only
        // once.
        Engine.OnNetworkFailure().AddLambda(
            [this](UWorld*, UNetDriver*, ENetworkFailure::Type Type, const FString& Error) {
                Broadcasts.Add(FString(ENetworkFailure::ToString(Type)) + ":" + Error);
            });
        EnterWorld(&Entry);
        GI->Init();
    }

    // Links world and game instance in both directions, as an engine map change would. Nothing
    // here clears the pointer in the world that is left behind.
    void EnterWorld(UWorld* World) {
        World->SetGameInstance(GI);
        GI->SetWorld(World);
    }

    // Advances the platform clock and the core ticker in 0.1 s steps.
    void Step(double Seconds) {
        // The small tolerance keeps the number of ticks exact. Ten additions of 0.1 give slightly
        // less than 1.0 in binary, so without it Step(1.0) would tick eleven times instead of ten.
        for (double Done = 0; Done < Seconds - 1e-9; Done += 0.1) {
            // The clock moves first, so the tick already sees the new time and a deadline that
            // falls on this step is met in it.
            FPlatformTime::AdvanceManualSeconds(0.1);
            FTSTicker::GetCoreTicker().Tick(0.1f);
        }
    }
    // Steps until a new relay is made; returns the seconds that took (or -1 after 30 s).
    double SecondsUntilNextRelay() {
        const int32 Before = Relays.Num();
        for (int32 I = 1; I <= 300; ++I) {
            Step(0.1);
            // Stops at the tick that made the relay, so the resolution is 0.1 s: a relay made in
            // the 25th step gives 2.5. Later ticks are left to the caller.
            if (Relays.Num() > Before) return I * 0.1;
        }
        return -1;
    }
    FFakeRelay* Current() { return Relays.IsEmpty() ? nullptr : Relays.Last().get(); }
    // From the first attempt to a pending join through the connected relay.
    void ConnectAndTravel() {
        // The first tick makes the relay and the one after the connection asks for the travel. A
        // failed ASSERT in here leaves only this helper, not the test that called it.
        Step(0.1);
        ASSERT_TRUE(Current());
        Current()->bConnected.exchange(1);
        Step(0.1);
        ASSERT_TRUE(GI->bJoining);
        // The test plays the engine here: it takes the travel request away and shows a pending
        // join in its place, which the game instance then waits for.
        Engine.GetWorldContext().TravelURL.Empty();
        Engine.GetWorldContext().bPendingNetGame = true;
    }
    // Ends the pending join and puts the game instance into a world with net mode client and a
    // driver. The tick comes last, since that is where the arrival is noticed and bJoining is
    // cleared.
    void ReachGame() {
        Engine.GetWorldContext().bPendingNetGame = false;
        EnterWorld(&Client);
        Step(0.1);
    }

    UEngine Engine;
    UWorld Entry;
    UWorld Client;
    UNetDriver* Driver = nullptr;
    UJIGameInstance* GI = nullptr;
    TArray<std::shared_ptr<FFakeRelay>> Relays;
    TArray<FString> Broadcasts;
};

}  // namespace

TEST_F(FConnectionTest, RunModeFromTheCommandLine) {
    struct FCase {
        const char* CommandLine;
        bool bOnline;
    };
    // A bare word that is neither the project name nor the project file, such as an address or a
    // map, turns the relay client off. The project is recognised in any letter case, and options
    // such as -log do not matter.
    const FCase Cases[] = {
        {"", true},
        {"-log -windowed -ResX=800", true},
        {"jollyicebound -log", true},
        {"\"/games/ice/JollyIcebound.UPROJECT\" -log", true},
        {"-JIOffline", false},
        {"JIOffline", false},
        {"127.0.0.1:7777 -log", false},
        {"-log Lobby?listen", false},
    };
    for (const FCase& Case : Cases) {
        SCOPED_TRACE(Case.CommandLine);
        Start(FString(Case.CommandLine));
        EXPECT_EQ(GI->bOnline, Case.bOnline);
        EXPECT_EQ(GI->TickerHandle.IsValid(), Case.bOnline);
        if (!Case.bOnline) {
            // Offline this call must change nothing. Otherwise the menu could start the connecting
            // text in a game that has no ticker to carry it on.
            GI->OnNameChosen();
            EXPECT_TRUE(GI->StatusText.IsEmpty());
            EXPECT_FALSE(GI->bNameChosen);
        }
        GI->Shutdown();
        EXPECT_FALSE(GI->TickerHandle.IsValid());
        GI = nullptr;
    }
    // Only the relay client writes the client log.
    EXPECT_EQ(ReadClientLog().Num(), 4);
}

TEST_F(FConnectionTest, SettingsAndCommandLineGiveTheRelayUrl) {
    Start("-JIRelay=wss://other.host:9443/relay");
    EXPECT_EQ(GI->ServerHost, "test.host");
    // The option replaces only the address that is dialled. ServerHost, and with it the text on
    // the screen, still comes from the settings.
    EXPECT_EQ(GI->RelayUrl, "wss://other.host:9443/relay");
    EXPECT_EQ(GI->StatusText, "Connecting to test.host ...");
    Step(0.1);
    ASSERT_TRUE(Current());
    EXPECT_EQ(Current()->StartedUrl, "wss://other.host:9443/relay");
    const TArray<FString> Log = ReadClientLog();
    ASSERT_FALSE(Log.IsEmpty());
    EXPECT_TRUE(Log[0].EndsWith("Game started (version " + FNetworkVersion::GetProjectVersion() +
                                FString::Printf(", network %u, ", FNetworkVersion::GetLocalNetworkVersion()) +
                                "relay wss://other.host:9443/relay, name Snowy)"))
        << *Log[0];
}

TEST_F(FConnectionTest, JoinsThroughTheRelayAndReconnectsOnceAfterLosingItInGame) {
    Start("");
    EXPECT_EQ(GI->RelayUrl, "wss://test.host/relay");
    Step(0.1);
    ASSERT_EQ(Relays.Num(), 1);
    EXPECT_EQ(GI->StatusText, "Connecting to test.host ...");
    Step(1.0);  // still connecting: nothing new
    EXPECT_EQ(Relays.Num(), 1);

    Current()->bConnected.exchange(1);
    Step(0.1);
    // The engine travels to the relay's local port, never to the server's own address, since the
    // relay carries the traffic from there.
    EXPECT_EQ(Engine.GetWorldContext().TravelURL, FString::Printf("127.0.0.1:%d", Current()->LocalPort));
    EXPECT_EQ(GI->StatusText, "Joining the game ...");
    // Emptying the URL without a pending join makes the short gap in which the engine has taken
    // the request but not yet begun. The client must stay in the joining state through it.
    Engine.GetWorldContext().TravelURL.Empty();
    Step(0.1);
    EXPECT_EQ(GI->StatusText, "Loading the game ...");  // no pending join yet
    Engine.GetWorldContext().bPendingNetGame = true;
    // Well below the 15 s limit for a join, so the attempt must still be alive.
    Step(5.0);
    EXPECT_TRUE(GI->bJoining);

    ReachGame();
    EXPECT_TRUE(GI->StatusText.IsEmpty());
    EXPECT_FALSE(GI->bJoining);
    EXPECT_EQ(GI->Attempts, 0);
    EXPECT_EQ(UJIGameInstance::Get(Driver), nullptr);  // the driver is in no world of its own here
    EXPECT_EQ(UJIGameInstance::Get(&Client), GI);

    // The relay fails in game: one "relay closed" broadcast, whatever the ticks after it.
    Current()->Fail("closed (1006) End of file");
    Step(0.1);
    Step(0.5);
    // The broadcast carries a fixed text; the relay's own reason goes only to the log, as checked
    // further down.
    EXPECT_EQ(Broadcasts, (TArray<FString>{"ConnectionLost:relay closed"}));
    EXPECT_EQ(Relays[0]->ShutdownCalls, 1);
    EXPECT_EQ(GI->Relay, nullptr);
    EXPECT_EQ(GI->StatusText, "Lost the connection - reconnecting ...");
    EXPECT_EQ(Engine.GetWorldContext().TravelURL, "Entry?closed");

    // Back on the default map, the next attempt follows 3 s after the failure with the connecting text.
    EnterWorld(&Entry);
    Engine.GetWorldContext().TravelURL.Empty();
    // The failure was handled in the first Step and 0.5 s have passed since, which are added back.
    // The search then takes 2.5 s, or 2.6 s if rounding costs one more tick, so the sum is 3.0 or
    // 3.1 and both lie within 3.05 plus or minus 0.1.
    const double Waited = SecondsUntilNextRelay() + 0.5;
    EXPECT_NEAR(Waited, 3.05, 0.1);
    EXPECT_EQ(GI->StatusText, "Connecting to test.host ...");

    const TArray<FString> Log = ReadClientLog();
    TArray<FString> Texts;
    // Cuts off the 30 characters that stand before the text of a log line, so that whole texts can
    // be compared.
    for (const FString& Line : Log) Texts.Add(Line.Mid(30));
    EXPECT_TRUE(Texts.Contains(
        FString::Printf("Relay connected, joining the server (127.0.0.1:%d)", Relays[0]->LocalPort)));
    EXPECT_TRUE(Texts.Contains("Joined the server"));
    EXPECT_TRUE(Texts.Contains("Relay lost in game: closed (1006) End of file"));
    EXPECT_TRUE(Texts.Contains("Network failure ConnectionLost on " + Driver->GetNetDriverName() +
                               " (Lobby, net mode 3): relay closed"));
}

TEST_F(FConnectionTest, EveryFailureHasItsTextAndRetryDelay) {
    enum EWhere { BeforeConnect, WhileJoining, InGame };
    struct FCase {
        const char* Name;
        EWhere Where;
        // Gets the fixture as an argument because the table is built before the loop starts an
        // instance; Current() must be looked up when the failure happens.
        std::function<void(FConnectionTest&)> Fail;
        const char* LogLine;  // the first line the failure writes
        const char* Status;
        double Delay;  // from the failure to the next relay
    };
    const FCase Cases[] = {
        {"relay fails before connecting", BeforeConnect,
         [](FConnectionTest& T) { T.Current()->Fail("refused"); }, "Relay failed: refused",
         "Can't reach the Icebound server (is it online?) - retrying ...", 4.0},
        {"relay fails while joining", WhileJoining,
         [](FConnectionTest& T) { T.Current()->Fail("closed (1006) reset"); },
         "Relay lost while joining: closed (1006) reset", "Lost the connection - reconnecting ...", 3.0},
        {"relay fails in game", InGame, [](FConnectionTest& T) { T.Current()->Fail("closed (1000) "); },
         "Relay lost in game: closed (1000) ", "Lost the connection - reconnecting ...", 3.0},
        {"engine network failure", InGame,
         [](FConnectionTest& T) {
             T.Engine.BroadcastNetworkFailure(&T.Client, T.Driver, ENetworkFailure::ConnectionTimeout,
                                              "timed out");
         },
         "Network failure ConnectionTimeout on", "Lost the connection - reconnecting ...", 3.0},
        {"pending join fails", WhileJoining,
         [](FConnectionTest& T) {
             // A join that is still pending can fail without a world or a driver. Both pointers
             // are null here, and the log line has to say so instead of reading a name through
             // them.
             T.Engine.BroadcastNetworkFailure(nullptr, nullptr, ENetworkFailure::PendingConnectionFailure,
                                              "refused");
         },
         "Network failure PendingConnectionFailure on no driver (no world, net mode -1): refused",
         "Lost the connection - reconnecting ...", 3.0},
        {"travel failure", WhileJoining,
         [](FConnectionTest& T) {
             T.Engine.BroadcastTravelFailure(&T.Entry, ETravelFailure::TravelFailure, "no map");
         },
         "Travel failure TravelFailure (Entry): no map", "Could not join - retrying ...", 3.0},
    };
    for (const FCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Start("");
        if (Case.Where == BeforeConnect) {
            Step(0.1);
        } else {
            ConnectAndTravel();
            if (Case.Where == InGame) ReachGame();
        }
        // The line count before the failure is also the index of the first line written after it,
        // which is the one compared with LogLine.
        const int32 LinesBefore = ReadClientLog().Num();
        // Taken before the failure. The engine's events are handled at once, but a relay failure
        // is seen only in the Step below, so the 0.1 s of that step counts as part of the wait.
        const double FailedAt = FPlatformTime::Seconds();
        Case.Fail(*this);
        Step(0.1);
        if (Case.Where == InGame) EnterWorld(&Entry);  // the engine takes the client home
        EXPECT_EQ(GI->StatusText, Case.Status);
        EXPECT_EQ(GI->Relay, nullptr);
        const TArray<FString> Log = ReadClientLog();
        ASSERT_GT(Log.Num(), LinesBefore);
        EXPECT_TRUE(Log[LinesBefore].Mid(30).StartsWith(Case.LogLine)) << *Log[LinesBefore];
        const double Before = FPlatformTime::Seconds();
        const double Waited = SecondsUntilNextRelay();
        ASSERT_GT(Waited, 0);
        // The first tick at or after the retry time makes the new relay.
        EXPECT_GE(Before + Waited - FailedAt, Case.Delay - 1e-6);
        // The allowance of 0.2 s is one tick to notice the failure and one for rounding at the
        // retry time. With a delay of 3 s, a relay failure is seen at 0.1 s, and the new relay
        // comes at 3.1 s or 3.2 s.
        EXPECT_LT(Before + Waited - FailedAt, Case.Delay + 0.2 + 1e-6);
        // A retry keeps the failure text on screen, unless the client had reached the game.
        EXPECT_EQ(GI->StatusText,
                  Case.Where == InGame ? FString("Connecting to test.host ...") : FString(Case.Status));
        GI->Shutdown();
        GI = nullptr;
        Relays.Empty();
        // Clears the travel URL and the pending join of this case, which the next one would
        // otherwise start with. For the same reason the relays are emptied, or Current() could
        // return an old one.
        Engine.GetWorldContext() = FWorldContext();
    }
}

TEST_F(FConnectionTest, AJoinWithoutAnswerIsCancelledAfter15Seconds) {
    bool bCancelled = false;
    Engine.CancelPendingHook = [&](UWorld*) { bCancelled = true; };
    Start("");
    ConnectAndTravel();
    // The 15 s run from the tick that asked for the travel. This stops 0.1 s short of them, and
    // the next 0.2 s go past them even if rounding costs a tick.
    Step(14.9);
    EXPECT_FALSE(bCancelled);
    EXPECT_TRUE(GI->bJoining);
    Step(0.2);
    EXPECT_TRUE(bCancelled);
    EXPECT_FALSE(Engine.GetWorldContext().bPendingNetGame);
    EXPECT_EQ(GI->StatusText, "The server did not answer - trying again ...");
    EXPECT_EQ(Relays[0]->ShutdownCalls, 1);
    EXPECT_TRUE(ReadClientLog().Last().EndsWith("No answer from the server in 15 s"));
    // The timeout falls on the tick at 15.0 s or 15.1 s, and the search begins at 15.1 s, so a
    // delay of 2 s shows up as anything from 1.9 to 2.1.
    EXPECT_NEAR(SecondsUntilNextRelay(), 2.0, 0.15);
}

TEST_F(FConnectionTest, OutdatedStopsReconnecting) {
    Start("");
    ConnectAndTravel();
    // No Step follows, because the handler runs inside the broadcast: the relay is gone and the
    // text is set when this call returns.
    Engine.BroadcastNetworkFailure(nullptr, nullptr, ENetworkFailure::OutdatedClient, "version 3 != 4");
    EXPECT_TRUE(GI->bOutdated);
    EXPECT_EQ(GI->Relay, nullptr);
    // Without the updater script the text names the download site.
    EXPECT_EQ(GI->StatusText, "A new version of Icebound is out - download it again from test.host");
    EXPECT_TRUE(ReadClientLog().Last().EndsWith("The server runs another version than this game (" +
                                                FNetworkVersion::GetProjectVersion() +
                                                "): stopped reconnecting, asking for the new download"));
    const int32 Lines = ReadClientLog().Num();
    Engine.BroadcastNetworkFailure(nullptr, nullptr, ENetworkFailure::ConnectionLost, "late");
    Engine.BroadcastTravelFailure(nullptr, ETravelFailure::ClientTravelFailure, "late");
    EXPECT_EQ(ReadClientLog().Num(), Lines + 2);  // only logged
    // Much longer than the retry delays of 2 to 4 s seen in the other tests, so a retry still
    // planned would have made a second relay.
    Step(30.0);
    EXPECT_EQ(Relays.Num(), 1);
    EXPECT_EQ(GI->StatusText, "A new version of Icebound is out - download it again from test.host");
}

TEST_F(FConnectionTest, OutdatedWithTheUpdaterOffersIt) {
    WriteUpdaterScript("exit 0\n");
    Start("");
    Step(0.1);
    // The text offers the update without naming the download site, since the script is there to
    // fetch it. An outdated server is treated like an outdated client.
    Engine.BroadcastNetworkFailure(nullptr, nullptr, ENetworkFailure::OutdatedServer, "");
    EXPECT_EQ(GI->StatusText, "A new version of Icebound is out");
    EXPECT_TRUE(GI->CanSelfUpdate());
}

TEST_F(FConnectionTest, NameRequiredBeforeConnecting) {
    Start("", "X");  // one character is not a name
    EXPECT_FALSE(GI->bNameChosen);
    Step(2.0);
    EXPECT_TRUE(Relays.IsEmpty());
    EXPECT_EQ(GI->StatusText, "Choose your name to play");
    EXPECT_TRUE(ReadClientLog()[0].EndsWith("name not chosen yet)"));
    // Changes the text at once but makes no relay itself; the next tick does that.
    GI->OnNameChosen();
    EXPECT_EQ(GI->StatusText, "Connecting to test.host ...");
    Step(0.1);
    EXPECT_EQ(Relays.Num(), 1);
}

TEST_F(FConnectionTest, FakeOutdatedMakesNoRelayAndAutoUpdatesAfter3Seconds) {
    WriteUpdaterScript("exit 5\n");  // fails at once: tried again on every tick
    Start("-JIFakeOutdated -JIAutoUpdate");
    EXPECT_EQ(GI->StatusText, "A new version of Icebound is out");
    Step(2.9);
    EXPECT_EQ(CountLogLines("Updater: sh quit at once (exit code 5)"), 0);
    // The 3 s end at the tick at 3.0 s or 3.1 s, so one or two tries fit in here. The exact count
    // is therefore taken as the base for the single tick that follows.
    Step(0.2);
    const int32 Tries = CountLogLines("Updater: sh quit at once (exit code 5)");
    EXPECT_GE(Tries, 1);
    Step(0.1);
    EXPECT_EQ(CountLogLines("Updater: sh quit at once (exit code 5)"), Tries + 1);
    EXPECT_EQ(GI->StatusText, "Could not start the updater - download the new version from test.host");
    EXPECT_FALSE(GI->bUpdating);
    EXPECT_TRUE(Relays.IsEmpty());
}
