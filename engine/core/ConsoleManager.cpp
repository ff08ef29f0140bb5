/*
 * Keeps the named variables and commands and runs console lines against them. Every typed set is
 * turned into text and goes through the one Set that checks the priority, stores the text with its
 * float reading and then calls the change callback. Exec looks for a variable first and then for a
 * command. One lock guards the registry and the values of all variables, but callbacks and
 * commands run after the function that calls them has released it.
 */
#include "engine/core/ConsoleManager.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Parse.h"

namespace {
// Recursive, so a thread that already holds the lock can call a method that takes it again.
std::recursive_mutex& VariableLock() {
    static std::recursive_mutex* Lock = new std::recursive_mutex;  // lives until exit
    return *Lock;
}

// %g keeps six significant digits and drops trailing zeros: 60 becomes "60" and 1234567 becomes
// "1.23457e+06".
FString FormatFloat(float Value) { return FString::Printf("%g", static_cast<double>(Value)); }
}  // namespace

FString IConsoleVariable::GetString() const {
    std::lock_guard Guard(VariableLock());
    return Value;
}

IConsoleVariable::IConsoleVariable(FString InName, FString InValue, FString InHelp)
    : Name(std::move(InName)), Help(std::move(InHelp)), Value(std::move(InValue)) {
    FloatValue = std::strtof(*Value, nullptr);
}

float IConsoleVariable::GetFloat() const {
    std::lock_guard Guard(VariableLock());
    return FloatValue;
}

// Reads the text as a double and cuts off the fraction, so "1e3" gives 1000 and "0.5" gives 0,
// which GetBool then reports as false.
int32 IConsoleVariable::GetInt() const {
    const FString Text = GetString();
    if (Text.Equals("true", ESearchCase::IgnoreCase)) return 1;
    if (Text.Equals("false", ESearchCase::IgnoreCase)) return 0;
    const double V = std::strtod(*Text, nullptr);
    if (!(V > INT32_MIN)) return V != V ? 0 : INT32_MIN;  // NaN reads as 0
    // Clamping comes before the cast, which is undefined for a double out of range: "5000000000"
    // gives INT32_MAX.
    return V >= INT32_MAX ? INT32_MAX : static_cast<int32>(V);
}

bool IConsoleVariable::Set(const char* NewValue, EConsoleVariableFlags SetBy) {
    std::function<void(IConsoleVariable*)> Callback;
    {
        std::lock_guard Guard(VariableLock());
        const uint32 NewPriority = SetBy & ECVF_SetByMask;
        // An equal priority passes, so the latest of two equal setters wins. After a console set
        // (0x7000000), a set from code (0x6000000) returns false and changes nothing.
        if (NewPriority < (SetByFlags & ECVF_SetByMask)) return false;
        Value = NewValue ? NewValue : "";
        FloatValue = std::strtof(*Value, nullptr);
        SetByFlags = static_cast<EConsoleVariableFlags>(NewPriority);
        Callback = OnChanged;
    }
    // Runs on a copy taken under the lock, so the callback may replace itself through
    // SetOnChangedCallback. It is called for each accepted set, even when the text is the same as
    // before.
    if (Callback) Callback(this);
    return true;
}

bool IConsoleVariable::Set(float NewValue, EConsoleVariableFlags SetBy) {
    return Set(*FormatFloat(NewValue), SetBy);
}

bool IConsoleVariable::Set(int32 NewValue, EConsoleVariableFlags SetBy) {
    return Set(*FString::FromInt(NewValue), SetBy);
}

EConsoleVariableFlags IConsoleVariable::GetSetBy() const {
    std::lock_guard Guard(VariableLock());
    return SetByFlags;
}

void IConsoleVariable::SetOnChangedCallback(std::function<void(IConsoleVariable*)> Callback) {
    std::lock_guard Guard(VariableLock());
    OnChanged = std::move(Callback);
}

// Variables are held by unique_ptr so that the pointers handed out by registration and lookup stay
// valid when the map grows.
struct IConsoleManager::FState {
    TMap<FName, std::unique_ptr<IConsoleVariable>> Variables;
    TMap<FName, FConsoleCommandWithArgsDelegate> Commands;
};

IConsoleManager::IConsoleManager() : State(new FState) {
    RegisterConsoleVariable("t.MaxFPS", 0.f, "Frame rate cap in frames per second; 0 means no cap.");
    // Quality presets change nothing in this renderer; the command is accepted so that scripts
    // written for other set-ups keep working.
    RegisterConsoleCommand(
        "scalability", "Sets the quality level (accepted; no effect here).", [](const TArray<FString>& Args) {
            UE_LOG(LogConsole, Log, "scalability %s accepted", Args.IsEmpty() ? "" : *Args[0]);
        });
}

IConsoleManager::~IConsoleManager() { delete State; }

IConsoleManager& IConsoleManager::Get() {
    static IConsoleManager* Manager = new IConsoleManager;  // lives until exit
    return *Manager;
}

IConsoleVariable* IConsoleManager::RegisterConsoleVariable(const char* Name, const char* Default,
                                                           const char* Help) {
    std::lock_guard Guard(VariableLock());
    // The first registration wins: a later one gets the existing variable, and its own default and
    // help text are ignored.
    if (auto* Found = State->Variables.Find(FName(Name))) return Found->get();
    auto& Slot = State->Variables.Add(
        FName(Name),
        std::make_unique<IConsoleVariable>(FString(Name), FString(Default), FString(Help ? Help : "")));
    return Slot.get();
}

IConsoleVariable* IConsoleManager::RegisterConsoleVariable(const char* Name, float Default,
                                                           const char* Help) {
    // The temporary string lives until the call returns, by which time the text has been copied
    // into the variable.
    return RegisterConsoleVariable(Name, *FormatFloat(Default), Help);
}

IConsoleVariable* IConsoleManager::RegisterConsoleVariable(const char* Name, int32 Default,
                                                           const char* Help) {
    return RegisterConsoleVariable(Name, *FString::FromInt(Default), Help);
}

IConsoleVariable* IConsoleManager::FindConsoleVariable(const char* Name) const {
    std::lock_guard Guard(VariableLock());
    const auto* Found = State->Variables.Find(FName(Name));
    return Found ? Found->get() : nullptr;
}

void IConsoleManager::RegisterConsoleCommand(const char* Name, const char* Help,
                                             FConsoleCommandWithArgsDelegate Command) {
    std::lock_guard Guard(VariableLock());
    State->Commands.Add(FName(Name), std::move(Command));
}

bool IConsoleManager::IsCommand(const char* Name) const {
    std::lock_guard Guard(VariableLock());
    return State->Commands.Contains(FName(Name));
}

bool IConsoleManager::Exec(const char* Line) {
    TArray<FString> Args = FParse::Tokens(Line);
    if (Args.IsEmpty()) return false;
    // Copied, not referenced, because the RemoveAt below shifts the array.
    const FString Name = Args[0];
    Args.RemoveAt(0);
    if (IConsoleVariable* Variable = FindConsoleVariable(*Name)) {
        if (Args.IsEmpty()) {
            UE_LOG(LogConsole, Display, "%s = \"%s\"", *Variable->GetName(), *Variable->GetString());
        } else {
            // The remaining tokens are joined by single blanks, so a value of several words needs
            // no quotes. Without arguments, the branch above prints the value instead.
            Variable->Set(*FString::Join(Args, " "), ECVF_SetByConsole);
        }
        return true;
    }
    // The command is copied out and the lock released before the call, so it may register commands
    // or call Exec itself, and a slow one does not hold up other threads.
    FConsoleCommandWithArgsDelegate Command;
    {
        std::lock_guard Guard(VariableLock());
        if (const auto* Found = State->Commands.Find(FName(Name))) Command = *Found;
    }
    if (Command) {
        Command(Args);
        return true;
    }
    UE_LOG(LogConsole, Warning, "Unknown console command: %s", *Name);
    return false;
}
