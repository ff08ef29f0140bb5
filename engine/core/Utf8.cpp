/*
 * Turns code points into UTF-8 bytes and back; IsValid steps through a string by the lengths
 * Decode returns and stops at the first 0.
 */
#include "engine/core/Utf8.h"

size_t FUtf8::Decode(std::string_view S, size_t At, uint32& Cp) {
    // At must be below S.size(), since the lead byte is read before a length check.
    const uint8 Lead = static_cast<uint8>(S[At]);
    size_t N = 0;
    uint32 Min = 0;
    if (Lead < 0x80) {
        Cp = Lead;
        return 1;
    }
    if ((Lead & 0xE0) == 0xC0) {
        N = 2;
        Cp = Lead & 0x1F;
        Min = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
        N = 3;
        Cp = Lead & 0x0F;
        Min = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
        N = 4;
        Cp = Lead & 0x07;
        Min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, so a sequence cut off by the end of the string is malformed rather
    // than read past.
    if (At + N > S.size()) return 0;
    for (size_t I = 1; I < N; ++I) {
        const uint8 C = static_cast<uint8>(S[At + I]);
        if ((C & 0xC0) != 0x80) return 0;
        Cp = (Cp << 6) | (C & 0x3F);
    }
    // Min rejects a longer form than needed: C0 80 decodes to 0, below 0x80.
    if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return 0;
    return N;
}

void FUtf8::Append(std::string& Out, uint32 Cp) {
    if (Cp < 0x80) {
        Out += static_cast<char>(Cp);
    } else if (Cp < 0x800) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        Out += static_cast<char>(0xC0 | (Cp >> 6));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    } else if (Cp < 0x10000) {
        Out += static_cast<char>(0xE0 | (Cp >> 12));
        Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Cp >> 18));
        Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    }
}

bool FUtf8::IsValid(std::string_view S) {
    uint32 Cp;
    for (size_t At = 0; At < S.size();) {
        const size_t N = Decode(S, At, Cp);
        if (N == 0) return false;
        At += N;
    }
    return true;
}
