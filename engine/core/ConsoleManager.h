// Console variables and console commands.
//
// A console variable holds a text value and reads it as a number on request. Each set carries a
// priority; a set with a lower priority than the one that set the value last is ignored, so a
// command line or console entry outranks code defaults. Exec runs one console line: "name value"
// sets a variable, a registered command runs with its arguments, and anything else is logged and
// ignored. The registry is shared by all threads behind one lock; change callbacks run on the
// thread that made the change.
#pragma once

#include <functional>

#include "engine/core/String.h"

enum EConsoleVariableFlags : uint32 {
    ECVF_Default = 0,
    ECVF_SetByConstructor = 0x0000000,
    ECVF_SetByScalability = 0x1000000,
    ECVF_SetByGameSetting = 0x2000000,
    ECVF_SetByProjectSetting = 0x3000000,
    ECVF_SetBySystemSettingsIni = 0x4000000,
    ECVF_SetByCommandline = 0x5000000,
    ECVF_SetByCode = 0x6000000,
    ECVF_SetByConsole = 0x7000000,
    ECVF_SetByMask = 0xff000000,
};

class IConsoleVariable {
public:
    FString GetString() const;
    float GetFloat() const;
    int32 GetInt() const;
    bool GetBool() const { return GetInt() != 0; }
    // Sets the value when SetBy is not below the priority of the last set; true when it was set.
    bool Set(const char* Value, EConsoleVariableFlags SetBy = ECVF_SetByCode);
    bool Set(float Value, EConsoleVariableFlags SetBy = ECVF_SetByCode);
    bool Set(int32 Value, EConsoleVariableFlags SetBy = ECVF_SetByCode);
    EConsoleVariableFlags GetSetBy() const;
    const FString& GetName() const { return Name; }
    const FString& GetHelp() const { return Help; }
    // Called after every change of the value.
    void SetOnChangedCallback(std::function<void(IConsoleVariable*)> Callback);

    IConsoleVariable(FString InName, FString InValue, FString InHelp);

private:
    FString Name;
    FString Help;
    FString Value;
    float FloatValue = 0.f;  // Value read as a float, kept since the frame limit reads it every frame
    EConsoleVariableFlags SetByFlags = ECVF_SetByConstructor;
    std::function<void(IConsoleVariable*)> OnChanged;
};

using FConsoleCommandWithArgsDelegate = std::function<void(const TArray<FString>& Args)>;

class IConsoleManager {
public:
    // The registry; "t.MaxFPS" (frame rate cap, 0 = none) and the command "scalability" always exist.
    static IConsoleManager& Get();

    // Returns the existing variable when the name is taken.
    IConsoleVariable* RegisterConsoleVariable(const char* Name, float Default, const char* Help);
    IConsoleVariable* RegisterConsoleVariable(const char* Name, int32 Default, const char* Help);
    IConsoleVariable* RegisterConsoleVariable(const char* Name, const char* Default, const char* Help);
    // Null when no variable has that name (names compare without regard to ASCII case).
    IConsoleVariable* FindConsoleVariable(const char* Name) const;

    void RegisterConsoleCommand(const char* Name, const char* Help, FConsoleCommandWithArgsDelegate Command);
    bool IsCommand(const char* Name) const;

    // Runs one console line; true when it named a variable or a command.
    bool Exec(const char* Line);

    IConsoleManager();
    ~IConsoleManager();
    IConsoleManager(const IConsoleManager&) = delete;
    IConsoleManager& operator=(const IConsoleManager&) = delete;

private:
    struct FState;
    FState* State;
};
