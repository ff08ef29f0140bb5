// The engine log: lines go to stdout and to a log file in the Logs folder.
//
//   UE_LOG(LogNet, Warning, "connection %d closed: %s", Id, *Reason);
//
// The category is any identifier (it is only printed); verbosity is one of ELogVerbosity's names.
// Lines above the current level (FLog::SetLevel) are dropped. Fatal logs, flushes and aborts.
// Every line is written whole under one lock, so any thread may log. Until FLog::Init opens the
// file (the app does it once the command line is known), lines are kept and written on opening.
// The file is <Logs>/<project name>.log, or -log=<name> in the Logs folder, or -abslog=<path>;
// when another running program has that file open, <name>_2.log (then _3 ...) is used instead.
// Texts often carry outside input (join options, names, chat, close reasons), so every line is
// written through EscapeLine: one call is always one line, and the file is always valid UTF-8.
#pragma once

#include <functional>

#include "engine/core/String.h"

enum class ELogVerbosity : uint8 { Fatal, Error, Warning, Display, Log, Verbose, VeryVerbose };

class FLog {
public:
    static void Write(const char* Category, ELogVerbosity Verbosity, const char* Fmt, ...)
        ICEBOUND_PRINTF(3, 4);
    static void WriteLine(const char* Category, ELogVerbosity Verbosity, const FString& Text);

    // Opens the log file (see above). Calling it again reopens it under the current command line.
    static void Init();
    // Closes the file; later lines go to stdout only.
    static void Shutdown();
    static void Flush();
    static FString GetFilename();

    // The text made safe for one line: line breaks, tabs and every other control character (C0,
    // DEL, C1, U+2028, U+2029) become escapes ("\n", "\r", "\t", "\x1b", "\u2028"), and every
    // byte that is not part of valid UTF-8 becomes "\xHH". Other valid UTF-8 stays as it is.
    static FString EscapeLine(std::string_view Text);

    static void SetLevel(ELogVerbosity MaxShown);
    static void SetEchoToStdout(bool bEcho);

    // Sinks see every line that passes the level, escaped (tests read the log through one).
    using FSink = std::function<void(const char* Category, ELogVerbosity Verbosity, const FString& Text)>;
    static uint64 AddSink(FSink Sink);
    static void RemoveSink(uint64 Handle);
};

// The engine's global log device, for code that flushes it.
struct FOutputDeviceRedirector {
    void Flush() { FLog::Flush(); }
    void Log(const FString& Text) { FLog::WriteLine("LogTemp", ELogVerbosity::Log, Text); }
};
extern FOutputDeviceRedirector* GLog;

#define UE_LOG(Category, Verbosity, Fmt, ...) \
    ::FLog::Write(#Category, ::ELogVerbosity::Verbosity, Fmt __VA_OPT__(, ) __VA_ARGS__)
