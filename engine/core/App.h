// Process-wide facts about the running program: its project name, the exit request and the
// machine's name. The exit request is an atomic flag that any thread, or a signal handler, may set
// and the main loop polls once per frame.
#pragma once

#include "engine/core/String.h"

class FApp {
public:
    // Start-up of the core services, in order: the command line from argv, the calling thread as
    // the game thread, the project name, the config system (user-settings path), the log file, and
    // the process-wide random stream (from the clock, or -randseed=N for a repeatable run). At a
    // normal exit the changed config files are written and the log is flushed.
    static void InitCore(int Argc, const char* const* Argv, const FString& ProjectName);

    // The project's name, set by the program at start-up (empty until then).
    static FString GetProjectName();
    static void SetProjectName(const FString& Name);

    // SIGINT and SIGTERM ask the main loop to exit, as RequestExit does, so that a client leaves its
    // server and a host closes its connections before the process ends. A second signal ends the
    // process at once. SIGINT stays ignored when the process started with it ignored (a job that
    // its shell put in the background).
    static void InstallExitSignalHandlers();
};

class FPlatformMisc {
public:
    // Asks the main loop to end after the current frame. With bForce the process ends at once
    // (the log is flushed first).
    static void RequestExit(bool bForce);
    // The host name of this machine (as gethostname gives it; empty when unknown).
    static FString GetComputerName();
};

// Sets or clears the exit request without ending the process (the main loop and tests use it).
void RequestEngineExit(const FString& Reason);
bool IsEngineExitRequested();
void ResetEngineExitRequest();
