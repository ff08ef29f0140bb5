/*
 * Joins the program's arguments into one stored string, quoting those that hold blanks so that
 * their bounds survive the joining.
 */
#include "engine/core/CommandLine.h"

#include <mutex>

namespace {
struct FCommandLineStore {
    std::mutex Lock;
    FString Text;
};
FCommandLineStore& Store() {
    static FCommandLineStore* S = new FCommandLineStore;  // lives until exit
    return *S;
}
}  // namespace

const char* FCommandLine::Get() {
    // The text changes only at start-up or in tests, so the pointer stays valid between Sets.
    return *Store().Text;
}

void FCommandLine::Set(const FString& NewCommandLine) {
    std::lock_guard Guard(Store().Lock);
    Store().Text = NewCommandLine;
}

FString FCommandLine::QuoteArgument(const FString& Arg) {
    const bool bNeedsQuotes = Arg.IsEmpty() || Arg.find_first_of(" \t") != FString::npos;
    // An empty argument becomes "" and so keeps its place; one that already holds a quote is
    // passed through unchanged.
    if (!bNeedsQuotes || Arg.find('"') != FString::npos) return Arg;
    const size_t Eq = Arg.find('=');
    // Only a blank after the '=' leaves the key outside the quotes: -name=a b becomes -name="a b",
    // but a b=c becomes "a b=c".
    if (Eq != FString::npos && Arg.find_first_of(" \t") > Eq)
        return FString(Arg.substr(0, Eq + 1)) + "\"" + FString(Arg.substr(Eq + 1)) + "\"";
    return "\"" + Arg + "\"";
}

void FCommandLine::SetFromArgs(int Argc, const char* const* Argv) {
    FString Joined;
    for (int I = 1; I < Argc; ++I) {
        if (!Joined.IsEmpty()) Joined += " ";
        Joined += QuoteArgument(FString(Argv[I]));
    }
    Set(Joined);
}
