// Decodes arbitrary bytes as one viewer message: garbage is refused with a reason, and what is
// accepted becomes input events inside the frame, for frame sizes from the input too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/stream/ViewerMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // The first two bytes choose the frame (0 to 255 pixels each way); the rest is the message.
    const int32 Width = Size > 0 ? Data[0] : 0;
    const int32 Height = Size > 1 ? Data[1] : 0;
    const uint8_t* Message = Size > 2 ? Data + 2 : Data;
    const size_t MessageSize = Size > 2 ? Size - 2 : 0;
    FViewerMessage Decoded;
    FString Error;
    if (!DecodeViewerMessage(Message, MessageSize, Decoded, Error)) {
        if (Error.IsEmpty()) std::abort();
        return 0;
    }
    if (MessageSize > size_t(MaxViewerMessageSize)) std::abort();
    TArray<FPlatformInputEvent> Events;
    ToPlatformInputEvents(Decoded, Width, Height, Events);
    for (const FPlatformInputEvent& E : Events) {
        if (E.Kind == FPlatformInputEvent::EKind::Quit) std::abort();
        if (E.Kind == FPlatformInputEvent::EKind::Key && !E.Key.IsValid()) std::abort();
        if (E.Kind == FPlatformInputEvent::EKind::MouseMove &&
            (E.Mouse.X < 0 || E.Mouse.Y < 0 || E.Mouse.X > FMath::Max(Width - 1, 0) ||
             E.Mouse.Y > FMath::Max(Height - 1, 0)))
            std::abort();
    }
    return 0;
}
