/*
 * Turns SDL events into the engine's own input events and delivers them to a player controller.
 * TranslateSDLEvent appends to a list, and DispatchInputEvents walks such a list in order and
 * reports whether to keep running. Events from other threads wait in one mutex-guarded queue until
 * TakeExternalInputEvents empties it, after which they can go through the same dispatch.
 */
#include "engine/render/PlatformInput.h"

#include <SDL2/SDL.h>

#include <mutex>

#include "engine/render/KeyNames.h"
#include "engine/world/PlayerController.h"

void TranslateSDLEvent(const SDL_Event& Event, const FVector2D& PixelScale,
                       TArray<FPlatformInputEvent>& Out) {
    FPlatformInputEvent E;
    switch (Event.type) {
        case SDL_QUIT:
            E.Kind = FPlatformInputEvent::EKind::Quit;
            Out.Add(E);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            E.Key = KeyFromSDLKey(Event.key.keysym.sym);
            // Keys without an engine name are dropped here, so an invalid key never reaches the
            // controller.
            if (!E.Key.IsValid()) return;
            // SDL repeats the key-down event while a key is held; the repeat flag tells these from
            // the first press.
            E.Event = Event.type == SDL_KEYUP ? IE_Released : (Event.key.repeat ? IE_Repeat : IE_Pressed);
            Out.Add(E);
            return;
        case SDL_MOUSEMOTION:
            E.Kind = FPlatformInputEvent::EKind::MouseMove;
            E.Mouse = FVector2D(Event.motion.x * PixelScale.X, Event.motion.y * PixelScale.Y);
            Out.Add(E);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The press is delivered where it happened, even without a motion event before it.
            FPlatformInputEvent Move;
            Move.Kind = FPlatformInputEvent::EKind::MouseMove;
            Move.Mouse = FVector2D(Event.button.x * PixelScale.X, Event.button.y * PixelScale.Y);
            Out.Add(Move);
            E.Key = KeyFromMouseButton(Event.button.button);
            // For an unnamed button the mouse move above has already been added and stays.
            if (!E.Key.IsValid()) return;
            E.Event = Event.type == SDL_MOUSEBUTTONUP ? IE_Released : IE_Pressed;
            Out.Add(E);
            return;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its steps with the opposite sign, so negating them restores
            // the usual meaning.
            const int32 Steps =
                Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -Event.wheel.y : Event.wheel.y;
            if (Steps == 0) return;
            E.Key = Steps > 0 ? EKeys::MouseScrollUp : EKeys::MouseScrollDown;
            // Each step becomes a full press and release: Steps = -2 gives two MouseScrollDown
            // pairs, four events in all.
            for (int32 I = 0; I < FMath::Abs(Steps); ++I) {
                E.Event = IE_Pressed;
                Out.Add(E);
                E.Event = IE_Released;
                Out.Add(E);
            }
            return;
        }
        default:
            return;
    }
}

bool DispatchInputEvents(const TArray<FPlatformInputEvent>& Events, APlayerController* Controller) {
    bool bKeepRunning = true;
    for (const FPlatformInputEvent& E : Events) {
        switch (E.Kind) {
            case FPlatformInputEvent::EKind::Quit:
                // The loop goes on after a quit, so events behind it are still delivered.
                bKeepRunning = false;
                break;
            case FPlatformInputEvent::EKind::MouseMove:
                if (IsValid(Controller)) Controller->SetMousePosition(float(E.Mouse.X), float(E.Mouse.Y));
                break;
            case FPlatformInputEvent::EKind::Key:
                // Validity is tested for each event, so a controller that became invalid during an
                // earlier one is skipped.
                if (IsValid(Controller)) Controller->InputKey(E.Key, E.Event);
                break;
        }
    }
    return bKeepRunning;
}

namespace {
struct FExternalQueue {
    std::mutex Lock;
    TArray<FPlatformInputEvent> Events;
};
FExternalQueue& ExternalQueue() {
    static FExternalQueue Queue;
    return Queue;
}
}  // namespace

void QueueExternalInputEvents(const TArray<FPlatformInputEvent>& Events) {
    FExternalQueue& Q = ExternalQueue();
    std::lock_guard Guard(Q.Lock);
    for (const FPlatformInputEvent& E : Events) {
        // With 4090 events waiting, a batch of 10 keeps its first 6 and loses the last 4.
        if (Q.Events.Num() >= MaxExternalInputEvents) return;
        Q.Events.Add(E);
    }
}

TArray<FPlatformInputEvent> TakeExternalInputEvents() {
    FExternalQueue& Q = ExternalQueue();
    std::lock_guard Guard(Q.Lock);
    TArray<FPlatformInputEvent> Out;
    // Swapping keeps the lock short; the caller handles the events after it is released.
    Out.swap(Q.Events);
    return Out;
}
