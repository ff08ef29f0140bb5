// The engine's keys for SDL keys and mouse buttons, from one table (KeyNames.cpp). The character a key
// types is the key manager's business (engine/world/InputTypes.h).
#pragma once

#include "engine/core/Containers.h"
#include "engine/world/InputTypes.h"

struct FKeyNameRow {
    int32 SDLKey;      // SDL_Keycode
    const char* Name;  // the engine's key name
};

const TArray<FKeyNameRow>& GetKeyNameTable();
// The key of an SDL keycode; an invalid key for keys the engine does not name.
FKey KeyFromSDLKey(int32 SDLKey);
// "LeftMouseButton" and the others for SDL's button numbers; invalid for unknown buttons.
FKey KeyFromMouseButton(uint8 SDLButton);
