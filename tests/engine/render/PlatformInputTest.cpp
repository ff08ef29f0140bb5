/*
 * Follows input through two steps: TranslateSDLEvent appends zero or more engine events to an
 * array for one SDL event, and DispatchInputEvents hands such an array to a player controller. The
 * controller used here records each key together with the mouse position at that moment, which
 * shows whether the position was set before the click. Dispatching returns false when the array
 * holds a quit event.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/render/PlatformInput.h"
#include "engine/world/HUD.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

namespace {
SDL_Event Key(Uint32 Type, SDL_Keycode Sym, bool bRepeat = false) {
    SDL_Event E{};
    E.type = Type;
    E.key.keysym.sym = Sym;
    E.key.repeat = bRepeat ? 1 : 0;
    return E;
}

class ARecordingController : public APlayerController {
    DECLARE_CLASS(ARecordingController, APlayerController)
public:
    bool InputKey(const FKey& Key, EInputEvent EventType, float Amount, bool bGamepad) override {
        float X = -1, Y = -1;
        GetMousePosition(X, Y);
        // Recorded before the base class handles the key. The text would end in @-1,-1 if
        // GetMousePosition had left both values untouched.
        Seen.Add(FString::Printf("%s %d @%g,%g", *Key.ToString(), int(EventType), X, Y));
        return APlayerController::InputKey(Key, EventType, Amount, bGamepad);
    }
    TArray<FString> Seen;
};
}  // namespace

TEST(PlatformInput, KeyEventsBecomePressedRepeatAndReleased) {
    TArray<FPlatformInputEvent> Out;
    const FVector2D Scale(1, 1);
    TranslateSDLEvent(Key(SDL_KEYDOWN, SDLK_LEFT), Scale, Out);
    TranslateSDLEvent(Key(SDL_KEYDOWN, SDLK_LEFT, true), Scale, Out);
    TranslateSDLEvent(Key(SDL_KEYUP, SDLK_LEFT), Scale, Out);
    TranslateSDLEvent(Key(SDL_KEYDOWN, SDLK_VOLUMEUP), Scale, Out);  // no engine name: dropped
    ASSERT_EQ(Out.Num(), 3);
    EXPECT_EQ(Out[0].Key, EKeys::Left);
    EXPECT_EQ(Out[0].Event, IE_Pressed);
    EXPECT_EQ(Out[1].Event, IE_Repeat);
    EXPECT_EQ(Out[2].Event, IE_Released);
}

TEST(PlatformInput, MouseClicksArriveWhereTheyHappenAndWheelStepsPressAndRelease) {
    TArray<FPlatformInputEvent> Out;
    SDL_Event Click{};
    Click.type = SDL_MOUSEBUTTONDOWN;
    Click.button.button = SDL_BUTTON_LEFT;
    Click.button.x = 100;
    Click.button.y = 50;
    SDL_Event Wheel{};
    Wheel.type = SDL_MOUSEWHEEL;
    Wheel.wheel.y = -2;
    SDL_Event Quit{};
    Quit.type = SDL_QUIT;
    TranslateSDLEvent(Click, FVector2D(2, 2), Out);  // a window drawn at twice its size
    TranslateSDLEvent(Wheel, FVector2D(2, 2), Out);
    TranslateSDLEvent(Quit, FVector2D(2, 2), Out);
    // Seven events: a move and a press for the click, a press and a release for each of the two
    // wheel steps, and the quit.
    ASSERT_EQ(Out.Num(), 7);
    EXPECT_EQ(Out[0].Kind, FPlatformInputEvent::EKind::MouseMove);
    // The window position times the scale: 100 * 2 and 50 * 2.
    EXPECT_EQ(Out[0].Mouse, FVector2D(200, 100));
    EXPECT_EQ(Out[1].Key, EKeys::LeftMouseButton);
    for (int32 I : {2, 4}) {
        EXPECT_EQ(Out[I].Key, EKeys::MouseScrollDown);
        EXPECT_EQ(Out[I].Event, IE_Pressed);
        EXPECT_EQ(Out[I + 1].Event, IE_Released);
    }
    EXPECT_EQ(Out[6].Kind, FPlatformInputEvent::EKind::Quit);

    // Delivered to the controller: the mouse position is set before the click it belongs to.
    UWorld World;
    World.BeginPlay();
    auto* PC = World.SpawnActor<ARecordingController>(FTransform());
    PC->SetAsLocalPlayerController();
    EXPECT_FALSE(DispatchInputEvents(Out, PC)) << "the quit event ends the run";
    // The move and the quit do not reach InputKey, which leaves the click and the four wheel
    // events.
    ASSERT_EQ(PC->Seen.Num(), 5);
    EXPECT_EQ(PC->Seen[0], FString("LeftMouseButton 0 @200,100"));
    // With nothing to deliver, a null controller is accepted and the run goes on.
    EXPECT_TRUE(DispatchInputEvents({}, nullptr));
}
