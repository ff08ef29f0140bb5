/*
 * Runs the engine loop with fake rendering and network layers to check start-up, the order of a
 * frame, travel between maps, joining and exit. Each test sets the command line first, because
 * Init reads it, then builds its parameters through the fixture and moves the loop on by hand with
 * Step, or with Run in the exit test. The fakes, a ticker and a probe actor all write to one
 * shared list, which gives the order of the steps within a frame. The command line, the exit
 * request and the core ticker belong to the whole process, so tests set or clean up what they use.
 */
#include <gtest/gtest.h>

#include "engine/app/EngineLoop.h"
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Ticker.h"
#include "engine/world/GameInstance.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

namespace {

// Filled by the fakes in the order the loop calls them. SetUp empties it, and the frame test
// empties it again after start-up.
TArray<FString> Calls;

class FFakeRenderer : public IRenderBackend {
public:
    bool Init(IEngineHost&, FString&) override { return true; }
    void ProcessInput(UWorld*) override { Calls.Add("input"); }
    void Draw(UWorld*) override { Calls.Add("draw"); }
    void Shutdown() override {}
};

// A network layer without sockets. It remembers the port it was asked to listen on and the address
// being joined; a non-empty Joining is itself the sign that a join is under way.
class FFakeNet : public INetBackend {
public:
    void Init(IEngineHost& InHost) override { Host = &InHost; }
    bool Listen(UWorld*, const FURL& URL, FString&) override {
        ListenPort = URL.Port;
        return true;
    }
    void BeginJoin(const FURL& URL) override { Joining = URL.ToString(); }
    void CancelJoin() override { Joining.Empty(); }
    bool IsJoining() const override { return !Joining.IsEmpty(); }
    void TickReceive(UWorld*, float) override {
        Calls.Add("receive");
        if (bAcceptJoin && IsJoining()) {
            // The join is cleared before the client world opens, so IsJoining is already false
            // while the host changes worlds.
            Joining.Empty();
            Host->OpenClientWorld("Arena", "");
        }
    }
    void TickSend(UWorld*, float) override { Calls.Add("send"); }
    void OnWorldCleanup(UWorld*) override {}
    void Shutdown() override {}
    IEngineHost* Host = nullptr;
    FString Joining;
    int32 ListenPort = 0;
    // Off by default, which keeps a join pending so that a test can look at it or cancel it.
    bool bAcceptJoin = false;
};

class AOrderProbe : public AActor {
    DECLARE_CLASS(AOrderProbe, AActor)
public:
    AOrderProbe() { PrimaryActorTick.bCanEverTick = true; }
    void Tick(float) override { Calls.Add("tick"); }
};

// Records what already exists when the game mode begins play: how many players are logged in, and
// whether the game state has begun. The start value of -1 tells a BeginPlay that never ran from
// one that found no players.
class ALoginCheckMode : public AGameModeBase {
    DECLARE_CLASS(ALoginCheckMode, AGameModeBase)
public:
    void BeginPlay() override {
        Super::BeginPlay();
        PlayersAtBeginPlay = GetWorld()->GetPlayerControllers().Num();
        bGameStateBegunFirst = GameState && GameState->HasActorBegunPlay();
    }
    int32 PlayersAtBeginPlay = -1;
    bool bGameStateBegunFirst = false;
};

// The loop creates the instance itself, so its findings are kept in statics. The counters are
// never reset, so tests compare them with a value taken beforehand. bWorldAtInit starts true, so
// reading false proves that Init ran without a world.
class UCountingInstance : public UGameInstance {
    DECLARE_CLASS(UCountingInstance, UGameInstance)
public:
    void Init() override {
        Super::Init();
        bWorldAtInit = GetWorld() != nullptr;
        ++Inits;
    }
    void Shutdown() override { ++Shutdowns; }
    static inline int32 Inits = 0, Shutdowns = 0;
    static inline bool bWorldAtInit = true;
};

struct FLoopFixture : ::testing::Test {
    void SetUp() override {
        Calls.Empty();
        // An exit request left over from another test would otherwise still stand when this test's
        // loop starts.
        ResetEngineExitRequest();
    }
    void TearDown() override { ResetEngineExitRequest(); }
    FEngineLoopParams MakeParams(bool bWithNet, FFakeNet** OutNet = nullptr) {
        FEngineLoopParams P;
        P.Project.ProjectName = "TestProject";
        P.Project.GameModeClass = ALoginCheckMode::StaticClass();
        P.Project.GameInstanceClass = UCountingInstance::StaticClass();
        P.Project.GameDefaultMap = "Entry";
        // With a manual clock the time passed to Step decides how far the world moves, not the
        // speed of the machine.
        P.ClockMode = EClockMode::Manual;
        if (bWithNet)
            P.MakeNet = [OutNet] {
                auto Net = std::make_unique<FFakeNet>();
                // Hands the test a plain pointer to an object the loop owns, so it may be used
                // only while the loop keeps its network layer. OutNet itself has to stay valid
                // until the loop calls this function.
                if (OutNet) *OutNet = Net.get();
                return std::unique_ptr<INetBackend>(std::move(Net));
            };
        return P;
    }
};

}  // namespace

TEST_F(FLoopFixture, StartUpOpensTheCommandLineMapAfterTheGameInstanceAndLogsThePlayerInFirst) {
    // The project name is skipped, and the next plain token is the URL with the map and its
    // options.
    FCommandLine::Set("TestProject Lobby?listen?Name=Pingu -nullrhi");
    FFakeNet* Net = nullptr;
    FEngineLoop Loop;
    const int32 InitsBefore = UCountingInstance::Inits;
    ASSERT_TRUE(Loop.Init(MakeParams(true, &Net)));
    EXPECT_EQ(UCountingInstance::Inits, InitsBefore + 1);
    EXPECT_FALSE(UCountingInstance::bWorldAtInit);
    UWorld* World = Loop.GetWorld();
    ASSERT_NE(World, nullptr);
    EXPECT_EQ(World->GetMapName(), "Lobby");
    EXPECT_EQ(World->GetNetMode(), NM_ListenServer);
    // The URL names no port, so the default one has to reach Listen.
    EXPECT_EQ(Net->ListenPort, FURL::DefaultPort);
    EXPECT_FALSE(World->IsRendering());
    auto* Mode = Cast<ALoginCheckMode>(World->GetAuthGameMode());
    ASSERT_NE(Mode, nullptr);
    // The local player is logged in before the game mode begins play, so game code can count on
    // finding them there.
    EXPECT_EQ(Mode->PlayersAtBeginPlay, 1);
    EXPECT_TRUE(Mode->bGameStateBegunFirst);
    ASSERT_NE(World->GetFirstPlayerController(), nullptr);
    EXPECT_TRUE(World->GetFirstPlayerController()->IsLocalController());
    EXPECT_EQ(Cast<UCountingInstance>(Loop.GetGameInstance())->GetWorld(), World);
    const int32 ShutdownsBefore = UCountingInstance::Shutdowns;
    Loop.Exit();
    // The second Exit must do nothing: the count below allows one Shutdown only.
    Loop.Exit();
    EXPECT_EQ(UCountingInstance::Shutdowns, ShutdownsBefore + 1);
}

TEST_F(FLoopFixture, ListenWithoutANetworkLayerFallsBackToStandaloneAndReportsIt) {
    FCommandLine::Set("Lobby?listen");
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(MakeParams(false)));
    // Init succeeds even so, which leaves the caller to compare the net mode with what was asked
    // for. The game's own main does this and exits.
    EXPECT_EQ(Loop.GetWorld()->GetNetMode(), NM_Standalone);
}

TEST_F(FLoopFixture, FrameRunsItsStepsInTheDocumentedOrder) {
    FCommandLine::Set("");
    FEngineLoopParams P = MakeParams(true);
    // Having a renderer is what makes the world render here; the tests without one get a world
    // that does not.
    P.MakeRenderer = [] { return std::unique_ptr<IRenderBackend>(new FFakeRenderer()); };
    P.UpdateAnimation = [](UWorld*, float) { Calls.Add("animation"); };
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(std::move(P)));
    EXPECT_EQ(Loop.GetWorld()->GetMapName(), "Entry");
    EXPECT_TRUE(Loop.GetWorld()->IsRendering());
    Loop.GetWorld()->SpawnActor<AOrderProbe>();
    FTSTicker::FDelegateHandle Handle = FTSTicker::GetCoreTicker().AddTicker([](float) {
        Calls.Add("ticker");
        return true;
    });
    // Removes the calls made during start-up, so the list holds exactly one frame.
    Calls.Empty();
    Loop.Step(0.1);
    // The core ticker outlives this loop, so a callback left in it would also run in later tests.
    FTSTicker::RemoveTicker(Handle);
    EXPECT_EQ(Calls, (TArray<FString>{"input", "ticker", "tick", "animation", "receive", "send", "draw"}));
    EXPECT_NEAR(Loop.GetWorld()->GetTimeSeconds(), 0.1, 1e-9);
}

TEST_F(FLoopFixture, TravelToAMapAndJoiningAnAddress) {
    FCommandLine::Set("");
    FFakeNet* Net = nullptr;
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(MakeParams(true, &Net)));
    UEngine* Engine = Loop.GetEngine();
    ASSERT_EQ(GEngine, Engine);

    Engine->SetClientTravel(Loop.GetWorld(), "Arena?Seat", TRAVEL_Absolute);
    // The travel is checked after a step. The map name and its options are then split:
    // "Arena?Seat" gives the map "Arena" and the options "?Seat".
    Loop.Step(0.01);
    EXPECT_EQ(Loop.GetWorld()->GetMapName(), "Arena");
    EXPECT_EQ(Loop.GetWorld()->URLOptions, "?Seat");

    Engine->SetClientTravel(Loop.GetWorld(), "127.0.0.1:7777", TRAVEL_Absolute);
    Loop.Step(0.01);
    // The address appears without its port because ToString leaves out 7777 here.
    EXPECT_EQ(Net->Joining, "127.0.0.1");
    EXPECT_TRUE(Engine->GetWorldContext().bPendingNetGame);
    // Cancelling has to clear both sides: the network layer's join and the world context's pending
    // flag.
    Engine->CancelPending(Loop.GetWorld());
    EXPECT_FALSE(Net->IsJoining());
    EXPECT_FALSE(Engine->GetWorldContext().bPendingNetGame);

    Net->bAcceptJoin = true;
    Engine->SetClientTravel(Loop.GetWorld(), "127.0.0.1:7000", TRAVEL_Absolute);
    // One step covers both the start of the join and its acceptance, since TickReceive opens the
    // client world in the same frame.
    Loop.Step(0.01);
    ASSERT_NE(Loop.GetWorld(), nullptr);
    EXPECT_EQ(Loop.GetWorld()->GetNetMode(), NM_Client);
    // A client has no game mode, so code that runs on both sides must expect null here.
    EXPECT_EQ(Loop.GetWorld()->GetAuthGameMode(), nullptr);
    EXPECT_TRUE(Loop.GetWorld()->HasBegunPlay());
}

TEST_F(FLoopFixture, StartWithAnAddressOpensTheDefaultMapThenJoins) {
    FCommandLine::Set("10.0.0.5:7777 -nullrhi");
    FFakeNet* Net = nullptr;
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(MakeParams(true, &Net)));
    // The default map is open right after Init, so there is a world while the join is pending. The
    // join itself shows after the first step.
    EXPECT_EQ(Loop.GetWorld()->GetMapName(), "Entry");
    Loop.Step(0.01);
    EXPECT_EQ(Net->Joining, "10.0.0.5");
}

TEST_F(FLoopFixture, ExitAfterFramesEndsRun) {
    FCommandLine::Set("Lobby -ExitAfterFrames=3 -benchmark -fps=20");
    FEngineLoopParams P = MakeParams(false);
    // Drops the fixture's manual clock, so the parameters no longer force one while the command
    // line carries -benchmark and -fps.
    P.ClockMode.reset();
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(std::move(P)));
    UWorld* World = Loop.GetWorld();
    // Nothing else asks the loop to stop, so Run returns only because the frame limit is reached.
    EXPECT_EQ(Loop.Run(), 0);
    EXPECT_EQ(Loop.GetFrameCount(), 3u);
    (void)World;
}

TEST(EngineLoopStartURL, FirstPlainTokenThatIsNotTheProject) {
    struct FCase {
        const char* CommandLine;
        const char* URL;
    };
    // Options starting with a dash, the project name in any case and a .uproject path are passed
    // over; the next token is the start URL. If nothing is left, the result is empty.
    const FCase Cases[] = {
        {"", ""},
        {"-nullrhi -JIBots=3", ""},
        {"JollyIcebound -log", ""},
        {"jollyicebound C:/Games/Icebound.uproject Lobby?listen -nullrhi", "Lobby?listen"},
        {"127.0.0.1:7777 -JIName=Bob", "127.0.0.1:7777"},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FEngineLoop::GetStartURL(C.CommandLine, "JollyIcebound"), C.URL) << C.CommandLine;
}
