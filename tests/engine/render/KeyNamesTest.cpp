#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/render/KeyNames.h"

TEST(KeyNames, MapsSDLKeysToTheEngineNamesAndCharacterCodes) {
    struct FCase {
        int32 SDLKey;
        const char* Name;
        uint32 Char;
    };
    const FCase Cases[] = {
        {SDLK_a, "A", 'A'},
        {SDLK_z, "Z", 'Z'},
        {SDLK_0, "Zero", '0'},
        {SDLK_9, "Nine", '9'},
        {SDLK_SPACE, "SpaceBar", ' '},
        {SDLK_RETURN, "Enter", '\r'},
        {SDLK_ESCAPE, "Escape", 27},
        {SDLK_BACKSPACE, "BackSpace", 8},
        {SDLK_TAB, "Tab", '\t'},
        {SDLK_UP, "Up", 0},
        {SDLK_LEFT, "Left", 0},
        {SDLK_LSHIFT, "LeftShift", 0},
        {SDLK_RCTRL, "RightControl", 0},
        {SDLK_F1, "F1", 0},
        {SDLK_F2, "F2", 0},
        {SDLK_PAGEUP, "PageUp", 0},
        {SDLK_QUOTE, "Apostrophe", '\''},
        {SDLK_COMMA, "Comma", ','},
        {SDLK_MINUS, "Hyphen", '-'},
        {SDLK_PERIOD, "Period", '.'},
        {SDLK_SLASH, "Slash", '/'},
        {SDLK_SEMICOLON, "Semicolon", ';'},
        {SDLK_EQUALS, "Equals", '='},
        {SDLK_LEFTBRACKET, "LeftBracket", '['},
        {SDLK_BACKSLASH, "Backslash", '\\'},
        {SDLK_RIGHTBRACKET, "RightBracket", ']'},
        {SDLK_BACKQUOTE, "Tilde", '`'},
        {SDLK_KP_5, "NumPadFive", '5'},
    };
    for (const FCase& C : Cases) {
        EXPECT_EQ(KeyNameFromSDLKey(C.SDLKey), FName(C.Name)) << C.Name;
        EXPECT_EQ(CharCodeFromKeyName(C.Name), C.Char) << C.Name;
    }
    EXPECT_TRUE(KeyNameFromSDLKey(SDLK_VOLUMEUP).IsNone());
    EXPECT_EQ(CharCodeFromKeyName("spacebar"), uint32(' ')) << "key names ignore case";
    EXPECT_EQ(CharCodeFromKeyName("NoSuchKey"), 0u);
}

TEST(KeyNames, NamesMouseButtons) {
    EXPECT_EQ(KeyNameFromMouseButton(SDL_BUTTON_LEFT), FName("LeftMouseButton"));
    EXPECT_EQ(KeyNameFromMouseButton(SDL_BUTTON_RIGHT), FName("RightMouseButton"));
    EXPECT_EQ(KeyNameFromMouseButton(SDL_BUTTON_MIDDLE), FName("MiddleMouseButton"));
    EXPECT_EQ(KeyNameFromMouseButton(SDL_BUTTON_X1), FName("ThumbMouseButton"));
    EXPECT_EQ(KeyNameFromMouseButton(SDL_BUTTON_X2), FName("ThumbMouseButton2"));
    EXPECT_TRUE(KeyNameFromMouseButton(9).IsNone());
    EXPECT_TRUE(IsMouseKeyName("LeftMouseButton"));
    EXPECT_TRUE(IsMouseKeyName("MouseScrollUp"));
    EXPECT_FALSE(IsMouseKeyName("SpaceBar"));
}
