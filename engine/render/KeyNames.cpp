#include "engine/render/KeyNames.h"

#include <SDL2/SDL.h>

#include <iterator>
#include <unordered_map>

namespace {
const FKeyNameRow MouseRows[] = {
    {0, "LeftMouseButton", 0},  {0, "RightMouseButton", 0},  {0, "MiddleMouseButton", 0},
    {0, "ThumbMouseButton", 0}, {0, "ThumbMouseButton2", 0}, {0, "MouseScrollUp", 0},
    {0, "MouseScrollDown", 0},
};

TArray<FKeyNameRow> BuildTable() {
    TArray<FKeyNameRow> Rows = {
        {SDLK_SPACE, "SpaceBar", ' '},
        {SDLK_RETURN, "Enter", '\r'},
        {SDLK_KP_ENTER, "Enter", '\r'},
        {SDLK_ESCAPE, "Escape", 27},
        {SDLK_BACKSPACE, "BackSpace", 8},
        {SDLK_TAB, "Tab", '\t'},
        {SDLK_UP, "Up", 0},
        {SDLK_DOWN, "Down", 0},
        {SDLK_LEFT, "Left", 0},
        {SDLK_RIGHT, "Right", 0},
        {SDLK_LSHIFT, "LeftShift", 0},
        {SDLK_RSHIFT, "RightShift", 0},
        {SDLK_LCTRL, "LeftControl", 0},
        {SDLK_RCTRL, "RightControl", 0},
        {SDLK_LALT, "LeftAlt", 0},
        {SDLK_RALT, "RightAlt", 0},
        {SDLK_LGUI, "LeftCommand", 0},
        {SDLK_RGUI, "RightCommand", 0},
        {SDLK_CAPSLOCK, "CapsLock", 0},
        {SDLK_PAGEUP, "PageUp", 0},
        {SDLK_PAGEDOWN, "PageDown", 0},
        {SDLK_HOME, "Home", 0},
        {SDLK_END, "End", 0},
        {SDLK_INSERT, "Insert", 0},
        {SDLK_DELETE, "Delete", 127},
        {SDLK_PAUSE, "Pause", 0},
        {SDLK_SEMICOLON, "Semicolon", ';'},
        {SDLK_EQUALS, "Equals", '='},
        {SDLK_COMMA, "Comma", ','},
        {SDLK_MINUS, "Hyphen", '-'},
        {SDLK_PERIOD, "Period", '.'},
        {SDLK_SLASH, "Slash", '/'},
        {SDLK_BACKQUOTE, "Tilde", '`'},
        {SDLK_LEFTBRACKET, "LeftBracket", '['},
        {SDLK_BACKSLASH, "Backslash", '\\'},
        {SDLK_RIGHTBRACKET, "RightBracket", ']'},
        {SDLK_QUOTE, "Apostrophe", '\''},
        {SDLK_KP_PLUS, "Add", '+'},
        {SDLK_KP_MINUS, "Subtract", '-'},
        {SDLK_KP_MULTIPLY, "Multiply", '*'},
        {SDLK_KP_DIVIDE, "Divide", '/'},
        {SDLK_KP_PERIOD, "Decimal", '.'},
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
    for (int32 I = 0; I < 26; ++I) Rows.Add({SDLK_a + I, Letters[I], uint32('A' + I)});
    for (int32 I = 0; I < 10; ++I) Rows.Add({SDLK_0 + I, Digits[I], uint32('0' + I)});
    const SDL_Keycode Pad[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                               SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
    for (int32 I = 0; I < 10; ++I) Rows.Add({Pad[I], PadDigits[I], uint32('0' + I)});
    for (int32 I = 0; I < 12; ++I) Rows.Add({SDLK_F1 + I, Functions[I], 0});
    for (const FKeyNameRow& Row : MouseRows) Rows.Add(Row);
    return Rows;
}
}  // namespace

const TArray<FKeyNameRow>& GetKeyNameTable() {
    static const TArray<FKeyNameRow> Table = BuildTable();
    return Table;
}

FName KeyNameFromSDLKey(int32 SDLKey) {
    static const std::unordered_map<int32, const char*> ByKey = [] {
        std::unordered_map<int32, const char*> Map;
        for (const FKeyNameRow& Row : GetKeyNameTable())
            if (Row.SDLKey != 0) Map.emplace(Row.SDLKey, Row.Name);
        return Map;
    }();
    auto It = ByKey.find(SDLKey);
    return It == ByKey.end() ? FName() : FName(It->second);
}

FName KeyNameFromMouseButton(uint8 SDLButton) {
    // SDL numbers the buttons left, middle, right, X1, X2 from 1.
    static const char* const ByButton[] = {nullptr,
                                           "LeftMouseButton",
                                           "MiddleMouseButton",
                                           "RightMouseButton",
                                           "ThumbMouseButton",
                                           "ThumbMouseButton2"};
    return SDLButton < std::size(ByButton) && ByButton[SDLButton] ? FName(ByButton[SDLButton]) : FName();
}

uint32 CharCodeFromKeyName(const FName& KeyName) {
    static const std::unordered_map<FName, uint32> ByName = [] {
        std::unordered_map<FName, uint32> Map;
        for (const FKeyNameRow& Row : GetKeyNameTable()) Map.emplace(Row.Name, Row.CharCode);
        return Map;
    }();
    auto It = ByName.find(KeyName);
    return It == ByName.end() ? 0 : It->second;
}

bool IsMouseKeyName(const FName& KeyName) {
    for (const FKeyNameRow& Row : MouseRows)
        if (KeyName == FName(Row.Name)) return true;
    return false;
}
