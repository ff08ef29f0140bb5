// What a viewer's page sends back to the streamer, and how it enters the platform's input.
//
// Wire format: one binary websocket message is one event; integers are little-endian; a message
// has exactly its length, and every field is checked. Anything else (a text message, another
// length, an unknown type, a value out of range) is garbage, and the streamer drops the viewer.
//
//   type 1, key       [1][key u8][state u8]             key: index into GetViewerKeyTable()
//                                                        state: 0 released, 1 pressed, 2 repeat
//   type 2, move      [2][x u16][y u16]                  mouse position in frame pixels
//   type 3, button    [3][button u8][pressed u8][x u16][y u16]
//                                                        button: the page's number, 0 left,
//                                                        1 middle, 2 right, 3 back, 4 forward
//   type 4, wheel     [4][steps i8][x u16][y u16]        steps: 1..8 up (away from the player),
//                                                        -1..-8 down
//
// Positions are below MaxViewerCoordinate (the largest window); the streamer clamps them to the
// frame it is sending, since a viewer may still see the frame from before a resize.
//
// The streamer sends its viewers binary messages only: each one is a JPEG picture of one frame.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/String.h"
#include "engine/render/PlatformInput.h"

inline constexpr int32 MaxViewerMessageSize = 7;
inline constexpr int32 MaxViewerCoordinate = 8192;
inline constexpr int32 MaxWheelSteps = 8;

struct FViewerKeyRow {
    const char* Code;  // the page's name of the physical key (KeyboardEvent.code)
    const char* Key;   // the engine's key name
};

// The keys a page may send, in wire order; the page is served this list of codes.
const TArray<FViewerKeyRow>& GetViewerKeyTable();

struct FViewerMessage {
    enum class EType : uint8 { Key = 1, MouseMove = 2, MouseButton = 3, Wheel = 4 };
    EType Type = EType::Key;
    uint8 KeyIndex = 0;
    EInputEvent Event = IE_Pressed;  // key and button
    uint8 Button = 0;
    int8 WheelSteps = 0;
    uint16 X = 0, Y = 0;
};

// Decodes one message; false with Error (a short reason for the log) when it is garbage.
bool DecodeViewerMessage(const uint8* Data, size_t Size, FViewerMessage& Out, FString& Error);

// The platform input events of a decoded message, with positions clamped to a Width x Height frame.
void ToPlatformInputEvents(const FViewerMessage& Message, int32 Width, int32 Height,
                           TArray<FPlatformInputEvent>& Out);

// The engine key of a page's mouse button number (invalid above 4).
FKey KeyForViewerButton(uint8 Button);
