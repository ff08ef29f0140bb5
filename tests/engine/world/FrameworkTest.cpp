/*
 * Drives the gameplay framework through its public calls: possession, login, view targets, HUD
 * clicks, server time, failure events and key names. The tests that need a world build their own
 * UWorld on the stack, so no actor carries over from one test to the next. The classes in the
 * anonymous namespace stand in for game code, and some record what a hook saw for the test to read
 * afterwards. Effects are expected as soon as a call returns, except where World.Tick has to move
 * time on first.
 */
#include <gtest/gtest.h>

#include "engine/world/CameraActor.h"
#include "engine/world/Engine.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/GameplayStatics.h"
#include "engine/world/HUD.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

namespace {

class ATestPawn : public APawn {
    DECLARE_CLASS(ATestPawn, APawn)
public:
    ATestPawn() {
        Root = CreateDefaultSubobject<USceneComponent>("Root");
        SetRootComponent(Root);
    }
    USceneComponent* Root;
};

class ARefusingMode : public AGameModeBase {
    DECLARE_CLASS(ARefusingMode, AGameModeBase)
public:
    // Login must hand the player a pawn of this class; the login test asks for it with
    // GetPawn<ATestPawn>().
    ARefusingMode() { DefaultPawnClass = ATestPawn::StaticClass(); }
    FString InitNewPlayer(APlayerController* PC, const FUniqueNetIdRepl& Id, const FString& Options,
                          const FString& Portal) override {
        // Stored before the refusal is decided, so a refused login overwrites the name too. The
        // test therefore reads LastName before it tries the second login.
        LastName = UGameplayStatics::ParseOption(Options, "Name");
        // A non-empty result refuses the player and comes back to the caller as Error; an empty
        // one lets the login go on.
        return UGameplayStatics::HasOption(Options, "Banned") ? FString("Not welcome") : FString();
    }
    void PostLogin(APlayerController* PC) override {
        // Read before Super::PostLogin, so the flag shows that the setup callback passed to
        // LoginPlayer had already run by this point.
        bWasLocalAtPostLogin = PC->IsLocalController();
        Super::PostLogin(PC);
    }
    FString LastName;
    bool bWasLocalAtPostLogin = false;
};

class AClickHUD : public AHUD {
    DECLARE_CLASS(AClickHUD, AHUD)
public:
    void NotifyHitBoxClick(const FName& Name) override { Clicked.Add(Name.ToString()); }
    TArray<FString> Clicked;
};

}  // namespace

TEST(Framework, PossessionMovesThePawnBetweenControllersAndEndsWithThePawn) {
    UWorld World;
    World.BeginPlay();
    AController* C1 = World.SpawnActor<AController>();
    AController* C2 = World.SpawnActor<AController>();
    ATestPawn* P = World.SpawnActor<ATestPawn>();
    ATestPawn* Q = World.SpawnActor<ATestPawn>();
    C1->Possess(P);
    EXPECT_EQ(C1->GetPawn(), P);
    EXPECT_EQ(P->GetController(), C1);
    EXPECT_TRUE(P->IsLocallyControlled());  // the host's own controller
    // Taking a pawn that another controller holds must clear both old links: C1 loses its pawn
    // although nothing was called on C1.
    C2->Possess(P);
    EXPECT_EQ(C1->GetPawn(), nullptr);
    EXPECT_EQ(P->GetController(), C2);
    // C2 still holds P here. Taking Q has to release P first, or P would go on naming a controller
    // that has moved on.
    C2->Possess(Q);
    EXPECT_EQ(P->GetController(), nullptr);
    // The controller's pointer is cleared inside Destroy; no frame has to end before GetPawn
    // returns null.
    Q->Destroy();
    EXPECT_EQ(C2->GetPawn(), nullptr);
}

TEST(Framework, LoginRunsTheHooksAndRefusesWithTheModesError) {
    UWorld World;
    ARefusingMode* Mode = World.SpawnActor<ARefusingMode>();
    FString Error;
    // World.BeginPlay is not called in this test, so the whole login has to work before play
    // starts. A "?" ends an option's value, which makes the name "Pingu" and not "Pingu?listen".
    APlayerController* Local = Mode->LoginPlayer(
        "?Name=Pingu?listen", "", {}, [](APlayerController* PC) { PC->SetAsLocalPlayerController(); }, Error);
    ASSERT_NE(Local, nullptr);
    EXPECT_TRUE(Error.IsEmpty());
    EXPECT_EQ(Mode->LastName, "Pingu");
    EXPECT_TRUE(Mode->bWasLocalAtPostLogin);
    EXPECT_NE(Local->GetHUD(), nullptr);
    EXPECT_NE(Local->PlayerCameraManager, nullptr);
    ASSERT_NE(Local->GetPawn<ATestPawn>(), nullptr);
    EXPECT_EQ(World.GetFirstPlayerController(), Local);

    // Taken before the refused login, so the last check can show that a refused player leaves no
    // controller behind in the world's list.
    const int32 Before = World.GetPlayerControllers().Num();
    // "?Banned" carries no value; HasOption only needs the key to be there. Error is empty from
    // the first login, so the text checked next can only come from this one.
    EXPECT_EQ(Mode->LoginPlayer("?Banned", "1.2.3.4", {}, nullptr, Error), nullptr);
    EXPECT_EQ(Error, "Not welcome");
    EXPECT_EQ(World.GetPlayerControllers().Num(), Before);
}

TEST(Framework, CameraManagerFollowsPossessionAndBlendsLinearly) {
    UWorld World;
    World.BeginPlay();
    APlayerController* PC = World.SpawnActor<APlayerController>();
    PC->SetAsLocalPlayerController();
    ACameraActor* A = World.SpawnActor<ACameraActor>(FVector(0, 0, 0));
    ACameraActor* B = World.SpawnActor<ACameraActor>(FVector(100, 0, 0));
    // B differs from A in field of view as well as place, so the end of the blend can be checked
    // on both.
    B->GetCameraComponent()->SetFieldOfView(32);
    PC->SetViewTarget(A);
    World.Tick(0.1f);
    PC->SetViewTargetWithBlend(B, 0.4f, VTBlend_Linear, 0.f, false);
    EXPECT_EQ(PC->PlayerCameraManager->GetPendingViewTarget(), B);
    // Halfway through the blend: 0.2 / 0.4 = 0.5, and linear blending from X = 0 to X = 100 gives
    // 50.
    World.Tick(0.2f);
    EXPECT_NEAR(PC->PlayerCameraManager->GetCameraLocation().X, 50, 1e-3);
    // 0.2 + 0.25 = 0.45 s is past the 0.4 s blend time. The pending target becomes the current
    // one, the pending slot empties and the field of view is B's own 32.
    World.Tick(0.25f);
    EXPECT_EQ(PC->GetViewTarget(), B);
    EXPECT_EQ(PC->PlayerCameraManager->GetPendingViewTarget(), nullptr);
    EXPECT_FLOAT_EQ(PC->PlayerCameraManager->GetCameraCachePOV().FOV, 32);

    ATestPawn* Pawn = World.SpawnActor<ATestPawn>(FVector(7, 0, 0));
    // Possession alone moves the view from B to the pawn; SetViewTarget is not called.
    PC->Possess(Pawn);
    EXPECT_EQ(PC->GetViewTarget(), Pawn);
}

TEST(Framework, HudHitBoxesTakeClicksByPriorityAndClearEachFrame) {
    UWorld World;
    World.BeginPlay();
    APlayerController* PC = World.SpawnActor<APlayerController>();
    PC->SetAsLocalPlayerController();
    PC->ClientSetHUD(AClickHUD::StaticClass());
    AClickHUD* HUD = PC->GetHUD<AClickHUD>();
    ASSERT_NE(HUD, nullptr);
    // The draw comes before the boxes are added because drawing clears them, as the end of this
    // test shows.
    HUD->DrawHUD();
    HUD->AddHitBox(FVector2D(0, 0), FVector2D(100, 100), "panel", true, 0);
    HUD->AddHitBox(FVector2D(10, 10), FVector2D(20, 20), "button", true, 5);
    PC->SetMousePosition(15, 15);
    // (15, 15) lies in both boxes, since the button spans 10 to 30 and the panel 0 to 100. The
    // button wins with priority 5 over 0 and consumes the click, so the panel hears nothing.
    EXPECT_TRUE(PC->InputKey(EKeys::LeftMouseButton, IE_Pressed));
    PC->SetMousePosition(80, 80);
    EXPECT_TRUE(PC->InputKey(EKeys::LeftMouseButton, IE_Pressed));
    // A key that is no click is not consumed by the HUD and adds no entry to Clicked.
    EXPECT_FALSE(PC->InputKey(EKeys::SpaceBar, IE_Pressed));
    // A box that lets input through passes the click on to the box below it.
    HUD->AddHitBox(FVector2D(70, 70), FVector2D(20, 20), "hover", false, 9);
    // The mouse is still at (80, 80), inside the new box's span of 70 to 90. Priority 9 puts
    // "hover" first, then "panel" takes the same click, so one press adds two names.
    EXPECT_TRUE(PC->InputKey(EKeys::LeftMouseButton, IE_Pressed));
    EXPECT_EQ(HUD->Clicked, (TArray<FString>{"button", "panel", "hover", "panel"}));
    HUD->DrawHUD();
    // Same point and same button as the last press, but the boxes went with the redraw, so nothing
    // consumes it.
    EXPECT_FALSE(PC->InputKey(EKeys::LeftMouseButton, IE_Pressed));
}

TEST(Framework, GameStateServerTimeOnHostAndClient) {
    UWorld World;
    AGameStateBase* GS = World.SpawnActor<AGameStateBase>();
    World.Tick(1.5f);
    EXPECT_DOUBLE_EQ(GS->GetServerWorldTimeSeconds(), 1.5);
    World.SetNetMode(NM_Client);
    // The delta counts only on a client. World time has not moved since the tick, so the result is
    // 1.5 + 10 = 11.5.
    GS->ServerWorldTimeSecondsDelta = 10.0;
    EXPECT_DOUBLE_EQ(GS->GetServerWorldTimeSeconds(), 11.5);
}

TEST(Framework, FailureEventsSkipGoneHandlersAndSendAClientHome) {
    struct FListener : UObject {
        void OnFail(UWorld*, UNetDriver*, ENetworkFailure::Type Type, const FString& Error) {
            Seen.Add(FString(ENetworkFailure::ToString(Type)) + ":" + Error);
        }
        TArray<FString> Seen;
    };
    UEngine Engine;
    Engine.DefaultMapURL = "Entry";
    FListener* Alive = NewObject<FListener>();
    FListener* Gone = NewObject<FListener>();
    Engine.OnNetworkFailure().AddUObject(Alive, &FListener::OnFail);
    Engine.OnNetworkFailure().AddUObject(Gone, &FListener::OnFail);
    // The handler stays bound; the broadcast itself has to notice that its object is gone and pass
    // over it.
    Gone->MarkPendingKill();
    UWorld World;
    World.SetNetMode(NM_Client);
    Engine.BroadcastNetworkFailure(&World, nullptr, ENetworkFailure::ConnectionLost, "relay closed");
    EXPECT_EQ(Alive->Seen, (TArray<FString>{"ConnectionLost:relay closed"}));
    EXPECT_TRUE(Gone->Seen.IsEmpty());
    // The client is sent to DefaultMapURL with "?closed" added, which turns "Entry" into
    // "Entry?closed".
    EXPECT_EQ(Engine.GetWorldContext().TravelURL, "Entry?closed");
    // A value outside the enum must still give readable text, since the result is used as a C
    // string.
    EXPECT_STREQ(ENetworkFailure::ToString(static_cast<ENetworkFailure::Type>(99)),
                 "Unknown ENetworkFailure error occurred.");
    EXPECT_STREQ(ETravelFailure::ToString(ETravelFailure::ClientTravelFailure), "ClientTravelFailure");
}

TEST(InputTypes, KeyCodesAndDisplayNames) {
    const uint32* KeyCode = nullptr;
    const uint32* CharCode = nullptr;
    FInputKeyManager::Get().GetCodesFromKey(EKeys::Q, KeyCode, CharCode);
    ASSERT_NE(CharCode, nullptr);
    EXPECT_EQ(*CharCode, static_cast<uint32>('Q'));
    FInputKeyManager::Get().GetCodesFromKey(EKeys::Seven, KeyCode, CharCode);
    ASSERT_NE(CharCode, nullptr);
    EXPECT_EQ(*CharCode, static_cast<uint32>('7'));
    // CharCode still points at the code for Seven from the call before, so the null below proves
    // that the lookup resets its outputs for a key without a character.
    FInputKeyManager::Get().GetCodesFromKey(EKeys::F1, KeyCode, CharCode);
    EXPECT_EQ(CharCode, nullptr);
    EXPECT_EQ(EKeys::SpaceBar.GetDisplayName(), "Space Bar");
    EXPECT_EQ(EKeys::F1.GetDisplayName(), "F1");
    EXPECT_TRUE(FKey("ThumbMouseButton2").IsMouseButton());
    EXPECT_FALSE(EKeys::LeftShift.IsMouseButton());
    // Key names compare without regard to case.
    EXPECT_EQ(FKey("leftshift"), EKeys::LeftShift);
}
