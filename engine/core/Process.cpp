/*
 * Starts children with posix_spawnp and collects them with waitpid. Reap is the one place that
 * records how a child ended, and the query, wait and close calls go through it. That result lives
 * only in the handle, so keep using the same one: a copy asked later finds the child already
 * collected and records -1.
 */
#include "engine/core/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

extern char** environ;

namespace {

void Reap(FProcHandle& Handle, bool bBlock) {
    // A collected child must not be waited for again, or its stored code would be overwritten.
    if (!Handle.IsValid() || Handle.bExited) return;
    int Status = 0;
    pid_t Result;
    do {
        // Without blocking, 0 means the child still runs; it matches neither branch below and
        // leaves the handle as it was.
        Result = waitpid(Handle.Pid, &Status, bBlock ? 0 : WNOHANG);
    } while (Result < 0 && errno == EINTR);
    if (Result == Handle.Pid) {
        Handle.bExited = true;
        // An exit with 3 gives 3; a child ended by SIGKILL, signal 9, gives 137.
        Handle.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    } else if (Result < 0) {
        // Not our child any more (reaped elsewhere): treat as ended with an unknown code.
        Handle.bExited = true;
        Handle.ExitCode = -1;
    }
}

}  // namespace

FProcHandle FPlatformProcess::CreateProc(const FString& Executable, const TArray<FString>& Args,
                                         const FString& WorkingDirectory) {
    TArray<char*> Argv;
    Argv.Add(const_cast<char*>(Executable.c_str()));
    for (const FString& Arg : Args) Argv.Add(const_cast<char*>(Arg.c_str()));
    // The list must end with null. Its pointers borrow from Executable and Args, which outlive the
    // spawn call.
    Argv.Add(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // The change of folder happens in the child, so this process keeps its own.
    if (!WorkingDirectory.IsEmpty()) posix_spawn_file_actions_addchdir_np(&Actions, WorkingDirectory.c_str());

    pid_t Pid = -1;
    const int Error = posix_spawnp(&Pid, Executable.c_str(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);

    FProcHandle Handle;
    if (Error == 0) Handle.Pid = Pid;
    return Handle;
}

bool FPlatformProcess::IsProcRunning(FProcHandle& Handle) {
    Reap(Handle, false);
    return Handle.IsValid() && !Handle.bExited;
}

bool FPlatformProcess::GetProcReturnCode(FProcHandle& Handle, int32* ReturnCode) {
    Reap(Handle, false);
    if (!Handle.IsValid() || !Handle.bExited) return false;
    if (ReturnCode) *ReturnCode = Handle.ExitCode;
    return true;
}

void FPlatformProcess::WaitForProc(FProcHandle& Handle) { Reap(Handle, true); }

void FPlatformProcess::TerminateProc(FProcHandle& Handle, bool bKillHard) {
    // Once a child is collected, the system may give its pid to another process, which the signal
    // would then hit.
    if (!Handle.IsValid() || Handle.bExited) return;
    kill(Handle.Pid, bKillHard ? SIGKILL : SIGTERM);
}

void FPlatformProcess::CloseProc(FProcHandle& Handle) {
    // Collects a child that has already ended, so it does not stay behind as a zombie.
    Reap(Handle, false);
    Handle = FProcHandle();
}

uint32 FPlatformProcess::GetCurrentProcessId() { return static_cast<uint32>(getpid()); }

void FPlatformProcess::Sleep(float Seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
}
