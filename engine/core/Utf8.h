// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Containers.h"

namespace FUtf8 {
// Decodes the sequence that starts at At into Cp; returns its length, or 0 when it is malformed.
size_t Decode(std::string_view S, size_t At, uint32& Cp);
void Append(std::string& Out, uint32 Cp);
bool IsValid(std::string_view S);
}  // namespace FUtf8
