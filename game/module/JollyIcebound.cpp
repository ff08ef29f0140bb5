/*
 * Hands out the module's name as a pointer to a constant.
 */
#include "game/module/JollyIcebound.h"

const char* JollyIcebound::GetModuleName() { return ModuleName; }
