/*
 * Checks the binary messages of a viewer's page and turns them into platform input events.
 * DecodeViewerMessage validates the type, the exact length and then each field, and fills an
 * FViewerMessage; ToPlatformInputEvents relies on those checks and expands the message into one or
 * more events. Both use the same key table, whose row numbers are the key numbers on the wire.
 */
#include "engine/stream/ViewerMessage.h"

#include <iterator>

namespace {
// Low byte first, whatever the machine's own byte order or the alignment of P: the bytes 0x80 0x02
// give 0x0280, which is 640.
uint16 ReadU16(const uint8* P) { return static_cast<uint16>(P[0] | (P[1] << 8)); }

// Exact length of each message type, by type number.
constexpr size_t MessageSizes[] = {0, 3, 5, 7, 6};

// Reads four bytes at P, so the caller must have checked the message's length. Out already holds
// the position when the range check fails.
bool ReadPosition(const uint8* P, FViewerMessage& Out, FString& Error) {
    Out.X = ReadU16(P);
    Out.Y = ReadU16(P + 2);
    if (Out.X >= MaxViewerCoordinate || Out.Y >= MaxViewerCoordinate) {
        Error = FString::Printf("position %u,%u out of range", Out.X, Out.Y);
        return false;
    }
    return true;
}

// A row's position is its number on the wire, so inserting or reordering rows renumbers the keys
// after them. The 39 rows listed first are 0 to 38, letters follow from 39 (KeyW is 39 + 22 = 61),
// then digits from 65, the number pad from 75 and function keys from 85 to 96. The number travels
// in one byte, so the table cannot usefully grow past 256 rows.
TArray<FViewerKeyRow> BuildKeyTable() {
    TArray<FViewerKeyRow> Rows = {
        {"ArrowUp", "Up"},
        {"ArrowDown", "Down"},
        {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"},
        {"Space", "SpaceBar"},
        {"Enter", "Enter"},
        {"NumpadEnter", "Enter"},
        {"Escape", "Escape"},
        {"Backspace", "BackSpace"},
        {"Tab", "Tab"},
        {"ShiftLeft", "LeftShift"},
        {"ShiftRight", "RightShift"},
        {"ControlLeft", "LeftControl"},
        {"ControlRight", "RightControl"},
        {"AltLeft", "LeftAlt"},
        {"AltRight", "RightAlt"},
        {"CapsLock", "CapsLock"},
        {"PageUp", "PageUp"},
        {"PageDown", "PageDown"},
        {"Home", "Home"},
        {"End", "End"},
        {"Insert", "Insert"},
        {"Delete", "Delete"},
        {"Semicolon", "Semicolon"},
        {"Equal", "Equals"},
        {"Comma", "Comma"},
        {"Minus", "Hyphen"},
        {"Period", "Period"},
        {"Slash", "Slash"},
        {"Backquote", "Tilde"},
        {"BracketLeft", "LeftBracket"},
        {"Backslash", "Backslash"},
        {"BracketRight", "RightBracket"},
        {"Quote", "Apostrophe"},
        {"NumpadAdd", "Add"},
        {"NumpadSubtract", "Subtract"},
        {"NumpadMultiply", "Multiply"},
        {"NumpadDivide", "Divide"},
        {"NumpadDecimal", "Decimal"},
    };
    // Each pair of arrays is matched by index, and the loops below take their bound from the array
    // of engine names, so both must have the same length and order. Rows keep bare pointers, which
    // stay valid because string literals live as long as the program.
    static const char* const Letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const LetterCodes[] = {"KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG",
                                              "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN",
                                              "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU",
                                              "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
    static const char* const Digits[] = {"Zero", "One", "Two",   "Three", "Four",
                                         "Five", "Six", "Seven", "Eight", "Nine"};
    static const char* const DigitCodes[] = {"Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
                                             "Digit5", "Digit6", "Digit7", "Digit8", "Digit9"};
    static const char* const PadDigits[] = {"NumPadZero",  "NumPadOne",  "NumPadTwo", "NumPadThree",
                                            "NumPadFour",  "NumPadFive", "NumPadSix", "NumPadSeven",
                                            "NumPadEight", "NumPadNine"};
    static const char* const PadCodes[] = {"Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4",
                                           "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9"};
    static const char* const Functions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                            "F7", "F8", "F9", "F10", "F11", "F12"};
    for (size_t I = 0; I < std::size(Letters); ++I) Rows.Add({LetterCodes[I], Letters[I]});
    for (size_t I = 0; I < std::size(Digits); ++I) Rows.Add({DigitCodes[I], Digits[I]});
    for (size_t I = 0; I < std::size(PadDigits); ++I) Rows.Add({PadCodes[I], PadDigits[I]});
    // The page names function keys as the engine does.
    for (const char* F : Functions) Rows.Add({F, F});
    return Rows;
}
}  // namespace

const TArray<FViewerKeyRow>& GetViewerKeyTable() {
    // Built on the first call and shared afterwards; C++ makes this initialisation happen once
    // even when several threads arrive together.
    static const TArray<FViewerKeyRow> Table = BuildKeyTable();
    return Table;
}

// The array index is the page's button number. From 5 up the result is a default FKey, which
// DecodeViewerMessage relies on to refuse unknown buttons.
FKey KeyForViewerButton(uint8 Button) {
    static const char* const ByButton[] = {"LeftMouseButton", "MiddleMouseButton", "RightMouseButton",
                                           "ThumbMouseButton", "ThumbMouseButton2"};
    return Button < std::size(ByButton) ? FKey(ByButton[Button]) : FKey();
}

// Use Out only when this returns true: the early checks leave it untouched, but a field refused
// later leaves it reset and partly filled.
bool DecodeViewerMessage(const uint8* Data, size_t Size, FViewerMessage& Out, FString& Error) {
    if (Size == 0 || !Data) {
        Error = "empty message";
        return false;
    }
    const uint8 Type = Data[0];
    // Must come before the size lookup, since Type indexes MessageSizes. It also makes the cast to
    // EType below valid, as 1 to 4 are exactly the enumerators.
    if (Type == 0 || Type >= std::size(MessageSizes)) {
        Error = FString::Printf("unknown message type %u", Type);
        return false;
    }
    // With the exact length known, the fixed offsets read in the cases below all lie inside the
    // message. A new type needs an entry in MessageSizes as well as a case here.
    if (Size != MessageSizes[Type]) {
        Error = FString::Printf("message type %u with %zu bytes", Type, Size);
        return false;
    }
    Out = FViewerMessage();
    Out.Type = static_cast<FViewerMessage::EType>(Type);
    switch (Out.Type) {
        case FViewerMessage::EType::Key: {
            // Indexed by the state byte on the wire: 0 released, 1 pressed, 2 repeat.
            static const EInputEvent States[] = {IE_Released, IE_Pressed, IE_Repeat};
            if (Data[1] >= GetViewerKeyTable().Num()) {
                Error = FString::Printf("unknown key %u", Data[1]);
                return false;
            }
            if (Data[2] >= std::size(States)) {
                Error = FString::Printf("unknown key state %u", Data[2]);
                return false;
            }
            Out.KeyIndex = Data[1];
            Out.Event = States[Data[2]];
            return true;
        }
        case FViewerMessage::EType::MouseMove:
            return ReadPosition(Data + 1, Out, Error);
        case FViewerMessage::EType::MouseButton:
            // Buttons have no repeat state, so only 0 and 1 pass.
            if (!KeyForViewerButton(Data[1]).IsValid() || Data[2] > 1) {
                Error = FString::Printf("unknown mouse button %u or state %u", Data[1], Data[2]);
                return false;
            }
            Out.Button = Data[1];
            Out.Event = Data[2] ? IE_Pressed : IE_Released;
            return ReadPosition(Data + 3, Out, Error);
        case FViewerMessage::EType::Wheel:
            // The byte is a signed count: 0xFF becomes -1 and 0xF8 becomes -8, the lowest
            // accepted. Zero is refused because it has no direction, and the limit also bounds the
            // number of events one message can produce.
            Out.WheelSteps = static_cast<int8>(Data[1]);
            if (Out.WheelSteps == 0 || Out.WheelSteps > MaxWheelSteps || Out.WheelSteps < -MaxWheelSteps) {
                Error = FString::Printf("wheel steps %d out of range", Out.WheelSteps);
                return false;
            }
            return ReadPosition(Data + 2, Out, Error);
    }
    // Each case returns by itself; this covers a type value without a case.
    return false;
}

// Appends to Out without clearing it, so events of several messages can be gathered in order.
// Message must have passed DecodeViewerMessage, because KeyIndex is used here without another
// check.
void ToPlatformInputEvents(const FViewerMessage& Message, int32 Width, int32 Height,
                           TArray<FPlatformInputEvent>& Out) {
    FPlatformInputEvent Move;
    Move.Kind = FPlatformInputEvent::EKind::MouseMove;
    // The last pixel is Width - 1: an X of 1919 on a frame 1280 wide becomes 1279. The inner Max
    // keeps the range valid for an empty frame, where the position becomes 0.
    Move.Mouse = FVector2D(FMath::Clamp<int32>(Message.X, 0, FMath::Max(Width - 1, 0)),
                           FMath::Clamp<int32>(Message.Y, 0, FMath::Max(Height - 1, 0)));
    FPlatformInputEvent Key;
    switch (Message.Type) {
        // A key message carries no position, so no mouse move goes with it.
        case FViewerMessage::EType::Key:
            Key.Key = FKey(GetViewerKeyTable()[Message.KeyIndex].Key);
            Key.Event = Message.Event;
            Out.Add(Key);
            return;
        case FViewerMessage::EType::MouseMove:
            Out.Add(Move);
            return;
        case FViewerMessage::EType::MouseButton:
            // Like the window: the press lands where it happened.
            Out.Add(Move);
            Key.Key = KeyForViewerButton(Message.Button);
            Key.Event = Message.Event;
            Out.Add(Key);
            return;
        case FViewerMessage::EType::Wheel:
            Out.Add(Move);
            Key.Key = Message.WheelSteps > 0 ? EKeys::MouseScrollUp : EKeys::MouseScrollDown;
            // Each step is a full press and release: -2 gives one move and then four
            // MouseScrollDown events, and the largest message, 8 steps, gives 17 events in all.
            for (int32 I = 0; I < FMath::Abs<int32>(Message.WheelSteps); ++I) {
                Key.Event = IE_Pressed;
                Out.Add(Key);
                Key.Event = IE_Released;
                Out.Add(Key);
            }
            return;
    }
}
