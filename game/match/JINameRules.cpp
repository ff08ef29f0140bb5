#include "game/match/JINameRules.h"

namespace JINameRules {

namespace {
bool IsKeptChar(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
}
}  // namespace

FString CleanName(const FString& Raw) {
    const FString Trimmed = Raw.TrimStartAndEnd();
    FString Out;
    for (const char C : Trimmed) {
        if (Out.Len() >= MaxNameChars) break;
        if (C == ' ')
            Out.push_back('_');
        else if (IsKeptChar(C))
            Out.push_back(C);
    }
    return Out;
}

bool IsUsableName(const FString& Cleaned) { return Cleaned.Len() >= MinNameChars; }

FString JoinOptionName(const FString& Raw, const FString& ComputerName) {
    const FString Name = CleanName(Raw);
    if (Name.IsEmpty()) return FString();
    if (!ComputerName.IsEmpty() && (Name.Equals(ComputerName, ESearchCase::IgnoreCase) ||
                                    Name.Equals(CleanName(ComputerName), ESearchCase::IgnoreCase)))
        return FString();
    if (Name.StartsWith("Player", ESearchCase::IgnoreCase) ||
        Name.StartsWith("DESKTOP-", ESearchCase::IgnoreCase))
        return FString();
    return Name;
}

FString UniqueName(const FString& Base, const std::function<bool(const FString&)>& IsTaken) {
    FString Candidate = Base;
    for (int32 I = 2; I < 100 && IsTaken(Candidate); ++I) {
        const FString Digits = FString::FromInt(I);
        const int32 Keep = std::min(MaxNameChars - Digits.Len(), Base.Len());
        Candidate = Base.Left(Keep) + Digits;
    }
    return Candidate;
}

}  // namespace JINameRules
