// The self-update: runs the updater script that ships beside the game, then quits.
//
// The script runs from a fresh copy in "_update" below the root, so it can replace the shipped
// one. Its arguments are the root folder, the game's process id and "-userdir=<folder>" (or an
// empty argument). They are handed over as an argument vector, never spliced into a command
// text, so no folder name can change what runs.
//
// The script checks the download whole and replaces the install only from a complete, verified
// staging folder. When it fails it leaves the reason as one line in "_update/failed.txt" and starts
// the old game again, which takes the note at start, logs it and shows it while the server still
// runs the other version.
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/FileHelper.h"
#include "engine/core/FileManager.h"
#include "engine/core/Parse.h"
#include "engine/core/Paths.h"
#include "engine/core/Process.h"
#include "game/client/JIGameInstance.h"

namespace {

// The script for this platform, its copy's name and the program that runs it.
struct FUpdaterPlatform {
    const char* Script;
    const char* Copy;
    const char* Interpreter;
    const char* InterpreterName;
};
#if defined(_WIN32)
constexpr FUpdaterPlatform Updater{"Update Jolly Icebound.cmd", "updater.cmd", "cmd.exe", "cmd.exe"};
#else
constexpr FUpdaterPlatform Updater{"Update Jolly Icebound.sh", "updater.sh", "/bin/sh", "sh"};
#endif
constexpr float StartCheckSeconds = 0.5f;
const char* const FailureNote = "failed.txt";
// The note comes from a file anybody may edit: it is shown cut to this many characters.
constexpr int32 MaxFailureChars = 160;

FString RootFolder() { return FPaths::ConvertRelativePathToFull(FPaths::RootDir()); }

}  // namespace

void UJIGameInstance::ReadUpdateFailure() {
    const FString Path = FPaths::Combine(RootFolder(), "_update", FailureNote);
    FString Note;
    if (!FFileHelper::LoadFileToString(Note, *Path)) return;
    IFileManager::Get().Delete(*Path);
    const TArray<FString> Lines = FFileHelper::SplitLines(Note);
    FString Reason = Lines.IsEmpty() ? FString() : Lines[0].TrimStartAndEnd();
    for (char& C : Reason)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) C = ' ';
    UpdateFailure = Reason.IsEmpty() ? FString("no reason given") : Reason.LeftChars(MaxFailureChars);
    WriteClientLog("Updater failed: " + UpdateFailure);
    StatusText = OutdatedStatus();
}

FString UJIGameInstance::OutdatedStatus() const {
    if (!UpdateFailure.IsEmpty())
        return "The update failed (" + UpdateFailure + ") - try again or download it from " + ServerHost;
    return CanSelfUpdate() ? FString("A new version of Icebound is out") : DownloadText();
}

bool UJIGameInstance::CanSelfUpdate() const {
    return bOnline && IFileManager::Get().FileExists(*FPaths::Combine(RootFolder(), Updater.Script));
}

void UJIGameInstance::UpdaterFailed(const FString& LogLine) {
    StatusText = "Could not start the updater - download the new version from " + ServerHost;
    WriteClientLog(LogLine);
}

void UJIGameInstance::StartUpdater() {
    if (bUpdating || !CanSelfUpdate()) return;
    const FString Root = RootFolder();
    const FString WorkFolder = FPaths::Combine(Root, "_update");
    const FString Copy = FPaths::Combine(WorkFolder, Updater.Copy);
    IFileManager::Get().MakeDirectory(*WorkFolder, true);
    if (IFileManager::Get().Copy(*Copy, *FPaths::Combine(Root, Updater.Script), true) != COPY_OK) {
        UpdaterFailed("Updater: could not copy the script");
        return;
    }

    FString Script = Copy;
    FPaths::MakePlatformFilename(Script);
    FString Folder = Root;
    while (Folder.Len() > 1 && Folder.EndsWith("/")) Folder = Folder.LeftChop(1);
    FPaths::MakePlatformFilename(Folder);
    FString UserDir;
    const bool bHasUserDir =
        FParse::Value(FCommandLine::Get(), "userdir=", UserDir, false) && !UserDir.IsEmpty();
    const FString UserOption = bHasUserDir ? "-userdir=" + UserDir : FString();
    const FString Pid = FString::Printf("%u", FPlatformProcess::GetCurrentProcessId());

    FProcHandle Process =
        FPlatformProcess::CreateProc(Updater.Interpreter, {Script, Folder, Pid, UserOption}, WorkFolder);
    if (!Process.IsValid()) {
        UpdaterFailed(FString::Printf("Updater: %s did not start", Updater.InterpreterName));
        return;
    }
    FPlatformProcess::Sleep(StartCheckSeconds);
    if (FPlatformProcess::IsProcRunning(Process)) {
        FPlatformProcess::CloseProc(Process);
        bUpdating = true;
        StatusText = "Updating - the game starts again by itself ...";
        WriteClientLog("Updater started (" + Folder + ")");
        FPlatformMisc::RequestExit(false);
        return;
    }
    int32 ExitCode = 0;
    FPlatformProcess::GetProcReturnCode(Process, &ExitCode);
    FPlatformProcess::CloseProc(Process);
    UpdaterFailed(
        FString::Printf("Updater: %s quit at once (exit code %d)", Updater.InterpreterName, ExitCode));
}
