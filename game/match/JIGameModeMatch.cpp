// The bot brain, the "Bomb Bay" extras and the "Snowball Fort" rules. These bodies are the least
// the frame needs; the pickups, duel, leopard, cannons, snow rules and bots' decisions hang here
// as they arrive.
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

