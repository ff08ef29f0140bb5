// The game module: its name, as the engine registers it as the primary game module.
#pragma once

namespace JollyIcebound {
inline constexpr const char* ModuleName = "JollyIcebound";
const char* GetModuleName();
}  // namespace JollyIcebound
