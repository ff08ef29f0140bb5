/*
 * Formats log lines, makes each one printable, and delivers it to stdout, the log file and the
 * registered sinks. Write formats and passes the text to WriteLine, which escapes it and does the
 * delivery under the lock of the one shared FLogState. Lines that arrive before Init are kept in
 * memory; Init chooses a path, opens a file that no other process has locked, and writes the kept
 * lines first. Shutdown closes the file and also ends the keeping of early lines.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/DateTime.h"
#include "engine/core/FileManager.h"
#include "engine/core/Parse.h"
#include "engine/core/Paths.h"
#include "engine/core/Utf8.h"

namespace {
// Indexed by ELogVerbosity.
constexpr const char* VerbosityNames[] = {"Fatal", "Error",   "Warning",    "Display",
                                          "Log",   "Verbose", "VeryVerbose"};

const char* VerbosityName(ELogVerbosity V) { return VerbosityNames[static_cast<uint8>(V)]; }

struct FLogState {
    // Recursive because sinks run while it is held: a sink that logs in turn would block itself on
    // a plain mutex.
    std::recursive_mutex Lock;
    FILE* File = nullptr;
    FString Filename;
    bool bOpened = false;  // Init ran: no more keeping of early lines
    TArray<FString> Early;
    // Atomic, since the level is read before the lock is taken.
    std::atomic<ELogVerbosity> Level{ELogVerbosity::Log};
    bool bEcho = true;
    uint64 NextSink = 1;
    TArray<std::pair<uint64, FLog::FSink>> Sinks;
};

FLogState& State() {
    static FLogState* S = new FLogState;  // lives until exit, so late lines still work
    return *S;
}

// Bounds the memory used when Init comes late; lines past the limit still reach stdout and the
// sinks.
constexpr int32 MaxEarlyLines = 4096;

bool IsPlainAscii(std::string_view Text) {
    // Bytes from 0x80 up fail on either kind of char: as signed values they are negative and so
    // below 0x20.
    for (const char C : Text)
        if (C < 0x20 || C > 0x7E) return false;
    return true;
}

// Code points that end a line or steer a terminal in some viewer of the log.
bool IsControl(uint32 Cp) { return Cp < 0x20 || (Cp >= 0x7F && Cp <= 0x9F) || Cp == 0x2028 || Cp == 0x2029; }

// Opens Path for writing, empty; when another process holds it, tries Name_2.log, Name_3.log ...
// so that programs started side by side keep their logs apart. Path is updated to the file used.
FILE* OpenUnshared(FString& Path) {
    // "Game.log" becomes "Game", so the second try is "Game_2.log".
    const FString Base = Path.EndsWith(".log") ? Path.LeftChop(4) : Path;
    for (int32 N = 1; N <= 32; ++N) {
        const FString Candidate = N == 1 ? Path : FString::Printf("%s_%d.log", *Base, N);
        // Opened without O_TRUNC: the file may be another process's live log, so it is emptied
        // only once the lock is ours.
        const int Fd = ::open(*Candidate, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (Fd < 0) return nullptr;
        // LOCK_NB returns at once instead of waiting for the holder. The lock belongs to the open
        // file and lasts until the later fclose.
        if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(Fd);
            continue;
        }
        if (::ftruncate(Fd, 0) != 0) {
            ::close(Fd);
            return nullptr;
        }
        FILE* File = ::fdopen(Fd, "wb");
        if (!File) {
            ::close(Fd);
            return nullptr;
        }
        Path = Candidate;
        return File;
    }
    return nullptr;
}
}  // namespace

static FOutputDeviceRedirector GLogDevice;
FOutputDeviceRedirector* GLog = &GLogDevice;

void FLog::Write(const char* Category, ELogVerbosity Verbosity, const char* Fmt, ...) {
    // Larger values are chattier, so level Warning passes Fatal, Error and Warning. Testing here
    // saves formatting a line that would be dropped; WriteLine tests again because it is also
    // called directly.
    if (Verbosity > State().Level && Verbosity != ELogVerbosity::Fatal) return;
    va_list Args;
    va_start(Args, Fmt);
    const FString Text = FString::VPrintf(Fmt, Args);
    va_end(Args);
    WriteLine(Category, Verbosity, Text);
}

FString FLog::EscapeLine(std::string_view Text) {
    if (IsPlainAscii(Text)) return FString(Text);
    std::string Out;
    Out.reserve(Text.size() + 16);
    for (size_t At = 0; At < Text.size();) {
        uint32 Cp = 0;
        const size_t N = FUtf8::Decode(Text, At, Cp);
        // Zero means no valid sequence starts here. Only this byte is escaped, so decoding picks
        // up again at the next one.
        if (N == 0) {
            Out += FString::Printf("\\x%02x", static_cast<unsigned>(static_cast<uint8>(Text[At])));
            ++At;
            continue;
        }
        if (!IsControl(Cp)) {
            Out.append(Text, At, N);
        } else if (Cp == '\n') {
            Out += "\\n";
        } else if (Cp == '\r') {
            Out += "\\r";
        } else if (Cp == '\t') {
            Out += "\\t";
        } else if (Cp < 0x80) {
            Out += FString::Printf("\\x%02x", Cp);
        } else {
            Out += FString::Printf("\\u%04x", Cp);
        }
        At += N;
    }
    return FString(std::move(Out));
}

void FLog::WriteLine(const char* Category, ELogVerbosity Verbosity, const FString& RawText) {
    FLogState& S = State();
    if (Verbosity > S.Level && Verbosity != ELogVerbosity::Fatal) return;
    // Escaped before locking, which keeps the work under the lock short.
    const FString Text = EscapeLine(RawText);
    std::lock_guard Guard(S.Lock);
    FString Body = FString(Category ? Category : "LogTemp") + ": ";
    if (Verbosity != ELogVerbosity::Log) Body += FString(VerbosityName(Verbosity)) + ": ";
    Body += Text;
    if (S.bEcho) {
        std::fwrite(Body.data(), 1, Body.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // The stamp is taken under the lock, so lines are stamped in the order they are written.
    const FString Line = FDateTime::UtcNow().ToString("[%Y.%m.%d-%H.%M.%S:%s] ") + Body + "\n";
    if (S.File) {
        std::fwrite(Line.data(), 1, Line.size(), S.File);
        // Flushed per line, so what was logged is out of the process's buffer if it crashes next.
        std::fflush(S.File);
    } else if (!S.bOpened && S.Early.Num() < MaxEarlyLines) {
        S.Early.Add(Line);
    }
    for (const auto& Sink : S.Sinks) Sink.second(Category, Verbosity, Text);
    // Comes last, so the fatal line has reached the file and the sinks before the abort.
    if (Verbosity == ELogVerbosity::Fatal) {
        if (S.File) std::fflush(S.File);
        std::abort();
    }
}

void FLog::Init() {
    FLogState& S = State();
    std::lock_guard Guard(S.Lock);
    // Closing first drops our own lock; otherwise a second Init on the same path would find it
    // held and move on to "_2".
    if (S.File) {
        std::fclose(S.File);
        S.File = nullptr;
    }
    FString Path;
    FString Name;
    if (FParse::Value(FCommandLine::Get(), "abslog=", Path, false) && !Path.IsEmpty()) {
        Path = FPaths::ConvertRelativePathToFull(Path);
    } else {
        if (!FParse::Value(FCommandLine::Get(), "log=", Name, false) || Name.IsEmpty()) {
            Name = FApp::GetProjectName();
            if (Name.IsEmpty()) Name = "Engine";
            Name += ".log";
        }
        Path = FPaths::ProjectLogDir() + FPaths::GetCleanFilename(Name);
    }
    IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
    S.File = OpenUnshared(Path);
    // OpenUnshared may have changed Path, so this names the file really in use, or is empty when
    // none opened.
    S.Filename = S.File ? Path : FString();
    // Set even when opening failed, so that early lines stop piling up.
    S.bOpened = true;
    if (S.File)
        for (const FString& Line : S.Early) std::fwrite(Line.data(), 1, Line.size(), S.File);
    S.Early.Empty();
    if (S.File) std::fflush(S.File);
}

void FLog::Shutdown() {
    FLogState& S = State();
    std::lock_guard Guard(S.Lock);
    if (S.File) std::fclose(S.File);
    S.File = nullptr;
    S.Filename.Empty();
    S.bOpened = true;
    S.Early.Empty();
}

void FLog::Flush() {
    FLogState& S = State();
    std::lock_guard Guard(S.Lock);
    std::fflush(stdout);
    if (S.File) std::fflush(S.File);
}

FString FLog::GetFilename() {
    std::lock_guard Guard(State().Lock);
    return State().Filename;
}

void FLog::SetLevel(ELogVerbosity MaxShown) { State().Level = MaxShown; }

void FLog::SetEchoToStdout(bool bEcho) {
    std::lock_guard Guard(State().Lock);
    State().bEcho = bEcho;
}

uint64 FLog::AddSink(FSink Sink) {
    std::lock_guard Guard(State().Lock);
    // Handles count up from 1 and are not reused, so removing one twice does nothing.
    const uint64 Handle = State().NextSink++;
    State().Sinks.Add({Handle, std::move(Sink)});
    return Handle;
}

void FLog::RemoveSink(uint64 Handle) {
    std::lock_guard Guard(State().Lock);
    State().Sinks.RemoveAll([Handle](const auto& Entry) { return Entry.first == Handle; });
}
