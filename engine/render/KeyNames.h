// The engine's key names for SDL keys and mouse buttons, and the character code of each key, from one
// table (KeyNames.cpp). Letter keys carry their capital as character code, as the key manager reports it.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/String.h"

struct FKeyNameRow {
    int32 SDLKey;      // SDL_Keycode; 0 for rows that are not keyboard keys
    const char* Name;  // the engine's key name
    uint32 CharCode;   // 0 when the key types no character
};

// Every row of the table, keyboard keys first, then the mouse keys.
const TArray<FKeyNameRow>& GetKeyNameTable();
// The key name of an SDL keycode; none for keys the engine does not name.
FName KeyNameFromSDLKey(int32 SDLKey);
// "LeftMouseButton" and the others for SDL's button numbers; none for unknown buttons.
FName KeyNameFromMouseButton(uint8 SDLButton);
// The character code of a named key (names compared without case), 0 when it has none.
uint32 CharCodeFromKeyName(const FName& KeyName);
bool IsMouseKeyName(const FName& KeyName);
