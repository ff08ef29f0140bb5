/*
 * Maps SDL keycodes and mouse button numbers to the engine's named keys. BuildTable makes the rows
 * once, GetKeyNameTable keeps them for the life of the process, and KeyFromSDLKey looks them up
 * through a hash map built from those rows on first use. Mouse buttons have a small array of their
 * own, indexed by SDL's button number. Input that neither of them names gives a default FKey,
 * which callers have to test with IsValid.
 */
#include "engine/render/KeyNames.h"

#include <SDL2/SDL.h>

#include <iterator>
#include <unordered_map>

namespace {
TArray<FKeyNameRow> BuildTable() {
    // Several keycodes may share one name, as both Enter keys do, but a keycode should stand in
    // one row: the lookup map keeps the first row it meets for a keycode.
    TArray<FKeyNameRow> Rows = {
        {SDLK_SPACE, "SpaceBar"},
        {SDLK_RETURN, "Enter"},
        {SDLK_KP_ENTER, "Enter"},
        {SDLK_ESCAPE, "Escape"},
        {SDLK_BACKSPACE, "BackSpace"},
        {SDLK_TAB, "Tab"},
        {SDLK_UP, "Up"},
        {SDLK_DOWN, "Down"},
        {SDLK_LEFT, "Left"},
        {SDLK_RIGHT, "Right"},
        {SDLK_LSHIFT, "LeftShift"},
        {SDLK_RSHIFT, "RightShift"},
        {SDLK_LCTRL, "LeftControl"},
        {SDLK_RCTRL, "RightControl"},
        {SDLK_LALT, "LeftAlt"},
        {SDLK_RALT, "RightAlt"},
        {SDLK_LGUI, "LeftCommand"},
        {SDLK_RGUI, "RightCommand"},
        {SDLK_CAPSLOCK, "CapsLock"},
        {SDLK_PAGEUP, "PageUp"},
        {SDLK_PAGEDOWN, "PageDown"},
        {SDLK_HOME, "Home"},
        {SDLK_END, "End"},
        {SDLK_INSERT, "Insert"},
        {SDLK_DELETE, "Delete"},
        {SDLK_PAUSE, "Pause"},
        {SDLK_SEMICOLON, "Semicolon"},
        {SDLK_EQUALS, "Equals"},
        {SDLK_COMMA, "Comma"},
        {SDLK_MINUS, "Hyphen"},
        {SDLK_PERIOD, "Period"},
        {SDLK_SLASH, "Slash"},
        {SDLK_BACKQUOTE, "Tilde"},
        {SDLK_LEFTBRACKET, "LeftBracket"},
        {SDLK_BACKSLASH, "Backslash"},
        {SDLK_RIGHTBRACKET, "RightBracket"},
        {SDLK_QUOTE, "Apostrophe"},
        {SDLK_KP_PLUS, "Add"},
        {SDLK_KP_MINUS, "Subtract"},
        {SDLK_KP_MULTIPLY, "Multiply"},
        {SDLK_KP_DIVIDE, "Divide"},
        {SDLK_KP_PERIOD, "Decimal"},
    };
    static const char* const Digits[] = {"Zero", "One", "Two",   "Three", "Four",
                                         "Five", "Six", "Seven", "Eight", "Nine"};
    static const char* const PadDigits[] = {"NumPadZero",  "NumPadOne",  "NumPadTwo", "NumPadThree",
                                            "NumPadFour",  "NumPadFive", "NumPadSix", "NumPadSeven",
                                            "NumPadEight", "NumPadNine"};
    static const char* const Letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const Functions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                            "F7", "F8", "F9", "F10", "F11", "F12"};
    const SDL_Keycode Pad[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                               SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
    // SDL's letter keycodes are the lower-case ASCII codes and so run without gaps: I = 2 gives
    // SDLK_c and "C".
    for (int32 I = 0; I < 26; ++I) Rows.Add({SDLK_a + I, Letters[I]});
    for (int32 I = 0; I < 10; ++I) Rows.Add({SDLK_0 + I, Digits[I]});
    for (int32 I = 0; I < 10; ++I) Rows.Add({Pad[I], PadDigits[I]});
    // F1 to F12 are consecutive in SDL; F13 and above do not follow F12 directly, so this loop
    // cannot simply be made longer.
    for (int32 I = 0; I < 12; ++I) Rows.Add({SDLK_F1 + I, Functions[I]});
    return Rows;
}
}  // namespace

const TArray<FKeyNameRow>& GetKeyNameTable() {
    // Built on the first call; C++ makes this initialisation run once even when several threads
    // call at the same time.
    static const TArray<FKeyNameRow> Table = BuildTable();
    return Table;
}

FKey KeyFromSDLKey(int32 SDLKey) {
    static const std::unordered_map<int32, const char*> ByKey = [] {
        std::unordered_map<int32, const char*> Map;
        // The map stores the bare name pointers, which stay valid because the names are string
        // literals.
        for (const FKeyNameRow& Row : GetKeyNameTable()) Map.emplace(Row.SDLKey, Row.Name);
        return Map;
    }();
    auto It = ByKey.find(SDLKey);
    return It == ByKey.end() ? FKey() : FKey(It->second);
}

FKey KeyFromMouseButton(uint8 SDLButton) {
    // SDL numbers the buttons left, middle, right, X1, X2 from 1.
    static const char* const ByButton[] = {nullptr,
                                           "LeftMouseButton",
                                           "MiddleMouseButton",
                                           "RightMouseButton",
                                           "ThumbMouseButton",
                                           "ThumbMouseButton2"};
    // The size test comes first so that a large button number never indexes past the array; number
    // 0 hits the null entry and is invalid as well.
    return SDLButton < std::size(ByButton) && ByButton[SDLButton] ? FKey(ByButton[SDLButton]) : FKey();
}
