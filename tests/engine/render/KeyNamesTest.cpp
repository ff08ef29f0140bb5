/*
 * Checks the two lookups that turn SDL input codes into engine keys, one for keyboard keycodes and
 * one for mouse button numbers. A code without a counterpart gives an invalid key, which IsValid
 * reports. Some keyboard results are also passed to the key manager, to show that a key found here
 * is the same one that is registered there with a character code.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/render/KeyNames.h"

TEST(KeyNames, MapsSDLKeysToTheEngineKeys) {
    struct FCase {
        // SDL makes the keycodes of keys without a character, such as SDLK_F1, by setting bit 30
        // over the scancode. The values are large but still fit a signed 32-bit integer.
        int32 SDLKey;
        const char* Name;
    };
    const FCase Cases[] = {
        {SDLK_a, "A"},
        {SDLK_z, "Z"},
        {SDLK_0, "Zero"},
        {SDLK_9, "Nine"},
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
        {SDLK_F1, "F1"},
        {SDLK_F2, "F2"},
        {SDLK_F12, "F12"},
        {SDLK_PAGEUP, "PageUp"},
        {SDLK_PAGEDOWN, "PageDown"},
        {SDLK_QUOTE, "Apostrophe"},
        {SDLK_COMMA, "Comma"},
        {SDLK_MINUS, "Hyphen"},
        {SDLK_PERIOD, "Period"},
        {SDLK_SLASH, "Slash"},
        {SDLK_SEMICOLON, "Semicolon"},
        {SDLK_EQUALS, "Equals"},
        {SDLK_LEFTBRACKET, "LeftBracket"},
        {SDLK_BACKSLASH, "Backslash"},
        {SDLK_RIGHTBRACKET, "RightBracket"},
        {SDLK_BACKQUOTE, "Tilde"},
        {SDLK_KP_5, "NumPadFive"},
    };
    for (const FCase& C : Cases) EXPECT_EQ(KeyFromSDLKey(C.SDLKey), FKey(C.Name)) << C.Name;
    EXPECT_FALSE(KeyFromSDLKey(SDLK_VOLUMEUP).IsValid());

    // The typing keys come out with the character codes the key manager gives them.
    const uint32* KeyCode = nullptr;
    const uint32* CharCode = nullptr;
    FInputKeyManager::Get().GetCodesFromKey(KeyFromSDLKey(SDLK_q), KeyCode, CharCode);
    ASSERT_NE(CharCode, nullptr);
    // SDLK_q is the lower-case character, 113, while the key manager answers with the capital, 81.
    EXPECT_EQ(*CharCode, uint32('Q'));
    FInputKeyManager::Get().GetCodesFromKey(KeyFromSDLKey(SDLK_7), KeyCode, CharCode);
    ASSERT_NE(CharCode, nullptr);
    EXPECT_EQ(*CharCode, uint32('7'));
}

TEST(KeyNames, MapsMouseButtons) {
    EXPECT_EQ(KeyFromMouseButton(SDL_BUTTON_LEFT), EKeys::LeftMouseButton);
    EXPECT_EQ(KeyFromMouseButton(SDL_BUTTON_RIGHT), EKeys::RightMouseButton);
    EXPECT_EQ(KeyFromMouseButton(SDL_BUTTON_MIDDLE), EKeys::MiddleMouseButton);
    EXPECT_EQ(KeyFromMouseButton(SDL_BUTTON_X1), EKeys::ThumbMouseButton);
    EXPECT_EQ(KeyFromMouseButton(SDL_BUTTON_X2), EKeys::ThumbMouseButton2);
    // SDL numbers the five buttons above from 1 to 5, so 9 has no engine key.
    EXPECT_FALSE(KeyFromMouseButton(9).IsValid());
    EXPECT_TRUE(KeyFromMouseButton(SDL_BUTTON_LEFT).IsMouseButton());
}
