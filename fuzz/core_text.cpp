// Text that reaches the core from outside: join addresses and options from remote players,
// command lines, ini and text files on disk. Each decoder must take any bytes without crashing,
// what the ini writer emits must read back to the same values, and any text escaped for the log
// must be one line of valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/ConfigCache.h"
#include "engine/core/FileHelper.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"
#include "engine/core/URL.h"
#include "engine/core/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const FString Text(reinterpret_cast<const char*>(Data), Size);
    const FString CText(Text.c_str());  // what a C-string API sees

    const FURL Url(Text);
    Url.HasOption("Seat");
    Url.GetOption("Name=");
    FURL Copy = Url;
    Copy.AddOption("Name=x");
    FURLOptions::Parse(Text, "Name");

    FParse::Tokens(*CText);
    FString Value;
    int32 Number = 0;
    FParse::Value(*CText, "JIBots=", Number);
    FParse::Value(*CText, "userdir=", Value);
    FParse::Param(*CText, "JIOffline");

    FFileHelper::DecodeText(Data, Size);

    FConfigFile Ini;
    Ini.ParseText(Text);
    Ini.SetValue("JollyIcebound", "Name", Text);
    FConfigFile Back;
    Back.ParseText(Ini.ToText());
    const FString* Name = Back.Find("JollyIcebound", "Name");
    if (!Name || *Name != Text) std::abort();

    const FString Escaped = FLog::EscapeLine(Text);
    if (!FUtf8::IsValid(Escaped)) std::abort();
    for (const char C : Escaped)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) std::abort();
    return 0;
}
