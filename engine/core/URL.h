// Travel and join addresses: "Map?Key=Value?Flag" or "host:port?Key=Value".
//
// The part before the first '?' names a map (it begins with '/' or holds neither ':' nor '.') or a
// host with an optional port; every '?'-separated piece after it is an option, "Key=Value" or a
// bare flag. Option names compare without regard to ASCII case.
#pragma once

#include "engine/core/String.h"

struct FURL {
    static constexpr int32 DefaultPort = 7777;

    FString Map;   // empty when the address names a host
    FString Host;  // empty when the address names a map
    int32 Port = DefaultPort;
    TArray<FString> Op;  // options in order, without their '?'
    bool bValid = true;  // false when the port is not a number in 1..65535

    FURL() = default;
    explicit FURL(const FString& Text) { *this = Parse(Text); }
    static FURL Parse(const FString& Text);

    bool IsHost() const { return !Host.IsEmpty(); }
    // Match is "Name=" for a value or "Name" for a flag; a flag also matches "Name=...".
    bool HasOption(std::string_view Match) const;
    // The value after Match ("Name="), or Default when the option is missing.
    FString GetOption(std::string_view Match, const FString& Default = FString()) const;
    // Adds "Name=Value" or a flag, replacing an option of the same name.
    void AddOption(const FString& Option);
    void RemoveOption(std::string_view Name);
    // "Map?A=1?B" or "host:port?A=1"; the default port is left out.
    FString ToString() const;
    // The options as one string "?A=1?B", the form that login hooks receive.
    FString OptionsString() const;
};

// The same option rules on a bare options string such as "?Name=Bob?Seat".
namespace FURLOptions {
bool Has(const FString& Options, std::string_view Key);
// The value of "Key=...", or empty when missing.
FString Parse(const FString& Options, std::string_view Key);
}  // namespace FURLOptions
