// The process's command line, kept as one string as a shell would show it.
//
// Set once at start-up on the game thread (from argv, or by a test); read anywhere afterwards.
// Arguments that hold blanks are quoted when they are joined, so FParse reads them back whole.
#pragma once

#include "engine/core/String.h"

class FCommandLine {
public:
    static const char* Get();
    static void Set(const FString& NewCommandLine);
    // Joins argv[1..] (argv[0] is the program) into the command line.
    static void SetFromArgs(int Argc, const char* const* Argv);
    // One argument as it appears in a joined command line: "-key=a b" becomes -key="a b".
    static FString QuoteArgument(const FString& Arg);
};
