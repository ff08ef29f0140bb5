/*
 * Starts the core services, keeps the project name behind a lock and tracks the exit request in
 * atomics. A request from code or from a signal sets the same flag; IsEngineExitRequested reads it
 * and writes the log line that the handler leaves to it. InitCore sets the command line first
 * because the random seed is looked up in it.
 */
#include "engine/core/App.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include "engine/core/CommandLine.h"
#include "engine/core/ConfigCache.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"
#include "engine/core/Random.h"
#include "engine/core/Threading.h"

namespace {
std::atomic<bool> GExitRequested{false};
// The signal that asked for the exit (0: none), and whether the log has been told. A signal
// handler only stores these; the main loop's poll writes the log line.
std::atomic<int> GExitSignal{0};
std::atomic<bool> GExitSignalLogged{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

// Stores the signal number before it sets GExitRequested, so a poll that sees the flag set by this
// handler also finds the number.
void OnExitSignal(int Signal) {
    if (GExitSignal.exchange(Signal) != 0) {
        // Asked twice: the clean exit is taking too long for the user.
        std::signal(Signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one takes its default
        // action once this handler returns.
        std::raise(Signal);
        return;
    }
    GExitRequested.store(true);
}

struct FAppNames {
    std::mutex Lock;
    FString ProjectName;
};
FAppNames& Names() {
    static FAppNames* N = new FAppNames;  // lives until exit
    return *N;
}
}  // namespace

void FApp::InitCore(int Argc, const char* const* Argv, const FString& ProjectName) {
    FCommandLine::SetFromArgs(Argc, Argv);
    FThreadRegistry::SetGameThread();
    SetProjectName(ProjectName);
    FConfigCacheIni::InitializeConfigSystem();
    FLog::Init();
    int32 Seed = 0;
    // Without a seed argument, ticks / 10 is XORed with the process id (123 ^ 5 gives 126), so
    // processes started at the same tick still differ.
    if (!FParse::Value(FCommandLine::Get(), "randseed=", Seed))
        Seed = static_cast<int32>(FDateTime::UtcNow().GetTicks() / 10 ^ ::getpid());
    FMath::RandInit(Seed);
    // Settings changed but not flushed yet still reach their files at a normal exit.
    static bool bAtExit = false;
    if (!bAtExit) {
        bAtExit = true;
        std::atexit([] {
            // The configs go first, so that the warning about a failed write is still flushed with
            // the log.
            GConfig->Flush(false);
            FLog::Flush();
        });
    }
    UE_LOG(LogInit, Log, "Command line: %s", FCommandLine::Get());
}

FString FApp::GetProjectName() {
    std::lock_guard Guard(Names().Lock);
    return Names().ProjectName;
}

void FApp::SetProjectName(const FString& Name) {
    std::lock_guard Guard(Names().Lock);
    Names().ProjectName = Name;
}

void FApp::InstallExitSignalHandlers() {
    for (const int Signal : {SIGINT, SIGTERM}) {
        struct sigaction Old {};
        if (::sigaction(Signal, nullptr, &Old) == 0 && Signal == SIGINT && Old.sa_handler == SIG_IGN)
            continue;
        // sa_flags stays 0, without SA_RESTART, so a blocking system call can return early with
        // EINTR when the signal arrives.
        struct sigaction Action {};
        Action.sa_handler = &OnExitSignal;
        sigemptyset(&Action.sa_mask);
        ::sigaction(Signal, &Action, nullptr);
    }
}

void FPlatformMisc::RequestExit(bool bForce) {
    if (bForce) {
        UE_LOG(LogCore, Display, "Exit requested (forced)");
        FLog::Flush();
        // _Exit skips the atexit handler set up in InitCore, hence the explicit log flush above.
        std::_Exit(0);
    }
    RequestEngineExit("RequestExit");
}

FString FPlatformMisc::GetComputerName() {
    char Name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(Name, sizeof(Name) - 1) != 0) return FString();
    return FString(Name);
}

void RequestEngineExit(const FString& Reason) {
    if (!GExitRequested.exchange(true)) UE_LOG(LogCore, Log, "Engine exit requested (reason: %s)", *Reason);
}

bool IsEngineExitRequested() {
    if (!GExitRequested.load()) return false;
    if (const int Signal = GExitSignal.load(); Signal != 0 && !GExitSignalLogged.exchange(true))
        UE_LOG(LogCore, Display, "Engine exit requested (reason: %s)",
               Signal == SIGINT ? "SIGINT" : "SIGTERM");
    return true;
}

void ResetEngineExitRequest() {
    GExitRequested.store(false);
    // With the number back at 0, the next signal counts as a first one again.
    GExitSignal.store(0);
    GExitSignalLogged.store(false);
}
