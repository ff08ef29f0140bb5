// Child processes and the current process.
//
// A child is started from an executable and an argument vector, never from a command string, so
// no argument is ever read by a shell unless the caller runs one on purpose. The handle remembers
// the exit code once the child has been reaped.
#pragma once

#include "engine/core/String.h"

struct FProcHandle {
    int32 Pid = -1;
    bool bExited = false;
    int32 ExitCode = 0;

    bool IsValid() const { return Pid > 0; }
};

class FPlatformProcess {
public:
    // Starts Executable (a path, or a name looked up in PATH) with Args as argv[1...], in
    // WorkingDirectory when it is not empty. Returns an invalid handle when the child cannot start.
    static FProcHandle CreateProc(const FString& Executable, const TArray<FString>& Args,
                                  const FString& WorkingDirectory = FString());
    static bool IsProcRunning(FProcHandle& Handle);
    // False while the child still runs; the code is the exit status, or 128 + signal number.
    static bool GetProcReturnCode(FProcHandle& Handle, int32* ReturnCode);
    // Blocks until the child ends.
    static void WaitForProc(FProcHandle& Handle);
    static void TerminateProc(FProcHandle& Handle, bool bKillHard = false);
    // Forgets the child; a child that still runs keeps running.
    static void CloseProc(FProcHandle& Handle);
    static uint32 GetCurrentProcessId();
    static void Sleep(float Seconds);
};
