// Input values: keys by name ("Left", "SpaceBar", "LeftMouseButton", "A", "F1" ...) and key events.
// The renderer's window turns device events into these; the player controller receives them.
#pragma once

#include "engine/core/String.h"

enum EInputEvent : uint8 { IE_Pressed, IE_Released, IE_Repeat, IE_DoubleClick, IE_Axis };

struct FKey {
    FKey() = default;
    FKey(const char* Name) : KeyName(Name) {}
    explicit FKey(const FName& Name) : KeyName(Name) {}

    const FName& GetFName() const { return KeyName; }
    FString ToString() const { return KeyName.ToString(); }
    // The long name players read ("Space Bar", "Left Mouse Button"); the key name when none is known.
    FString GetDisplayName(bool bLongDisplayName = true) const;
    bool IsValid() const { return !KeyName.IsNone(); }
    bool IsMouseButton() const;
    bool operator==(const FKey& O) const { return KeyName == O.KeyName; }
    bool operator!=(const FKey& O) const { return !(KeyName == O.KeyName); }

private:
    FName KeyName;
};

template <>
struct std::hash<FKey> {
    size_t operator()(const FKey& K) const noexcept { return std::hash<FName>()(K.GetFName()); }
};

namespace EKeys {
extern const FKey Left, Right, Up, Down;
extern const FKey SpaceBar, Enter, Escape, BackSpace, Tab, Delete;
extern const FKey LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt;
extern const FKey LeftMouseButton, RightMouseButton, MiddleMouseButton, ThumbMouseButton, ThumbMouseButton2;
extern const FKey MouseScrollUp, MouseScrollDown, PageUp, PageDown, Home, End;
extern const FKey F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12;
extern const FKey A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z;
extern const FKey Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine;
extern const FKey Hyphen, Equals, Comma, Period, Slash, Semicolon, Apostrophe, LeftBracket, RightBracket,
    Backslash, Tilde;
}  // namespace EKeys

// The character codes of a key: letters give their capital, digits and punctuation their US-layout
// character, Space a blank. Keys without a character give null.
class FInputKeyManager {
public:
    static FInputKeyManager& Get();
    void GetCodesFromKey(const FKey& Key, const uint32*& KeyCode, const uint32*& CharCode) const;
};

// How the window treats the mouse while playing.
struct FInputModeGameOnly {
    FInputModeGameOnly& SetConsumeCaptureMouseDown(bool b) {
        bConsumeCaptureMouseDown = b;
        return *this;
    }
    bool bConsumeCaptureMouseDown = true;
};
