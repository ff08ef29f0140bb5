// Window input: SDL events become the engine's key events (pressed, released, repeat) and mouse
// positions in drawable pixels, delivered on the game thread to the local player controller, whose
// InputKey hands mouse presses over HUD hit boxes to the HUD. Events from outside the window (a
// stream viewer's page) are queued from any thread and delivered after the window's own, the same way.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "engine/world/InputTypes.h"

union SDL_Event;
class APlayerController;

struct FPlatformInputEvent {
    enum class EKind : uint8 { Key, MouseMove, Quit };
    EKind Kind = EKind::Key;
    FKey Key;
    EInputEvent Event = IE_Pressed;
    FVector2D Mouse;
};

// The events one SDL event stands for (none, one, or two for a wheel step: pressed then released).
// PixelScale turns window coordinates into drawable pixels.
void TranslateSDLEvent(const SDL_Event& Event, const FVector2D& PixelScale, TArray<FPlatformInputEvent>& Out);

// Hands the events to the controller in order: mouse moves update its mouse position, keys go to
// InputKey. Returns false when one of them asked to quit. A null controller only watches for quit.
bool DispatchInputEvents(const TArray<FPlatformInputEvent>& Events, APlayerController* Controller);

// Queues events from outside the window for the next input step; any thread. At most
// MaxExternalInputEvents wait: the rest are dropped (a renderer that never pumps loses nothing else).
inline constexpr int32 MaxExternalInputEvents = 4096;
void QueueExternalInputEvents(const TArray<FPlatformInputEvent>& Events);
// The queued events, oldest first; the queue is left empty.
TArray<FPlatformInputEvent> TakeExternalInputEvents();
