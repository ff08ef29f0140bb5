// A relay client's first start through the real main loop: it waits in an empty lobby under the
// intro camera with the required name box open; the typed name is saved and lets it connect.
#include <gtest/gtest.h>

#include "engine/app/EngineLoop.h"
#include "engine/core/FileHelper.h"
#include "engine/world/CameraActor.h"
#include "engine/world/InputTypes.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/client/JIPlayerController.h"
#include "game/client/JIRelay.h"
#include "game/match/JIGameMode.h"
#include "tests/game/client/JIClientTestBed.h"

namespace {
// A relay that opens nothing and stays connecting.
class FWaitingRelay : public FJIRelay {
public:
    // Reports success but sets neither bConnected nor bFailed, so the attempt stays under way
    // without a network.
    bool Start(const FString&) override { return true; }
    void Shutdown() override {}
};

class FFirstStart : public testing::Test, public FJIClientTestBed {
public:
    void SetUp() override { SetUpBed(); }
    void TearDown() override {
        // The loop ends first, so the game shuts down while its scratch settings and folders still
        // exist; the bed then restores the process state and deletes them.
        Loop.Exit();
        TearDownBed();
    }

    void Start(const FString& CommandLine) {
        // Has to come before Init: it also reloads the config cache, so the game starts with the
        // scratch user folder's settings.
        SetCommandLine(CommandLine);
        FEngineLoopParams Params;
        Params.Project.ProjectName = "JollyIcebound";
        Params.Project.GameInstanceClass = UJIGameInstance::StaticClass();
        Params.Project.GameModeClass = AJIGameMode::StaticClass();
        Params.Project.GameDefaultMap = "Lobby";
        Params.ClockMode = EClockMode::Manual;
        ASSERT_TRUE(Loop.Init(std::move(Params)));
        GI = Cast<UJIGameInstance>(Loop.GetGameInstance());
        ASSERT_NE(GI, nullptr);
        // Replaced right after Init, before the first step can ask for a relay. The count then
        // tells how many connections were tried.
        GI->RelayFactory = [this] {
            ++Relays;
            return std::make_shared<FWaitingRelay>();
        };
    }
    void StepFor(double Seconds) {
        // Runs whole frames of 1/30 s, so slightly more than Seconds can pass: 0.05 s takes two
        // steps, about 0.067 s.
        for (double Done = 0; Done < Seconds; Done += 1.0 / 30) Loop.Step(1.0 / 30);
    }
    AJIPlayerController* Player() const {
        return Cast<AJIPlayerController>(Loop.GetWorld()->GetFirstPlayerController());
    }

    FEngineLoop Loop;
    UJIGameInstance* GI = nullptr;
    int32 Relays = 0;
};
}  // namespace

TEST_F(FFirstStart, WaitsUnderTheIntroCameraUntilTheRequiredNameIsTyped) {
    // The name given here is entered into the box by the client itself after a delay, so the test
    // sends no letter keys.
    Start("-nullrhi -JITypeName=Ann");
    ASSERT_TRUE(GI->bOnline);
    ASSERT_FALSE(GI->bNameChosen);
    StepFor(0.5);
    AJIPlayerController* PC = Player();
    ASSERT_NE(PC, nullptr);
    EXPECT_EQ(PC->GetPawn(), nullptr);
    EXPECT_TRUE(Loop.GetWorld()->GetActorsOfClass<AJIPenguin>().IsEmpty()) << "the waiting lobby is empty";
    EXPECT_TRUE(PC->bNameEntry);
    EXPECT_TRUE(PC->bNameRequired);
    EXPECT_EQ(GI->StatusText, FString("Choose your name to play"));
    EXPECT_EQ(Relays, 0) << "no connection before a name";

    ASSERT_NE(PC->IntroCam, nullptr);
    EXPECT_EQ(PC->GetViewTarget(), PC->IntroCam);
    const AJIGameState* GS = Cast<AJIGameState>(Loop.GetWorld()->GetGameState());
    ASSERT_TRUE(GS && GS->World);
    const FRotator Look(-38.f, 225.f, 0.f);
    // The camera stands 2600 units back along its look direction from a point 60 above the lobby
    // centre. With pitch -38 and yaw 225 that is about (+1449, +1449, +1661) from the centre.
    const FVector Expected = GS->World->LobbyCentre + FVector(0, 0, 60) - Look.Vector() * 2600.f;
    EXPECT_LT((PC->IntroCam->GetActorLocation() - Expected).Size(), 0.5);

    PC->InputKey(EKeys::Escape, IE_Pressed);
    EXPECT_TRUE(PC->bNameEntry) << "a required box stays open";

    // Together with the first 0.5 s this reaches 3.5 s, past the moment of typing.
    StepFor(3.0);  // the typed name arrives 3 s after the box opened
    EXPECT_FALSE(PC->bNameEntry);
    EXPECT_TRUE(GI->bNameChosen);
    FString Saved;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Saved, *GGameUserSettingsIni));
    EXPECT_TRUE(Saved.Contains("Name=Ann")) << *Saved;
    // A few more frames let the game instance act on the chosen name and ask for its relay.
    StepFor(0.2);
    EXPECT_EQ(Relays, 1) << "the chosen name lets it connect";
}

TEST_F(FFirstStart, ASavedNameConnectsWithoutTheBox) {
    // The file must be there before Start, which loads the config from this folder. The stream
    // below is a temporary, so it is flushed and closed when its statement ends.
    std::filesystem::create_directories(UserDir / "Saved" / "Config");
    std::ofstream(UserDir / "Saved" / "Config" / "GameUserSettings.ini") << "[JollyIcebound]\nName=Ann\n";
    Start("-nullrhi");
    ASSERT_TRUE(GI->bNameChosen);
    StepFor(0.5);
    EXPECT_FALSE(Player()->bNameEntry);
    // The intro camera does not depend on the name box: it is also there when the name is already
    // known.
    EXPECT_NE(Player()->IntroCam, nullptr) << "the lobby view while it connects";
    EXPECT_EQ(Relays, 1);
}
