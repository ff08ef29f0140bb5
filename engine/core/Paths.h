// Folders of the project and path helpers. Every folder ends with '/'.
//
// RootDir, the project folder: the environment variable ICEBOUND_ROOT when it is set (tests use
// it); else the nearest folder at or above the running executable that holds
// Config/DefaultGame.ini, so a program started from build/programs/... or from any working folder
// finds the project; else the source folder the program was built from, when it still holds one;
// else the executable's folder.
// The user folder holds what the game writes (Saved/, with Logs/ and Config/ under it):
// -userdir=<folder> when given; else the project folder when it is writable (a checkout or an
// unpacked game); else the per-user folder $XDG_DATA_HOME/Icebound (~/.local/share/Icebound).
// Paths are computed from the command line on every call, so setting it takes effect at once.
#pragma once

#include "engine/core/String.h"

class FPaths {
public:
    static FString RootDir();
    static FString ProjectDir();
    // Shipped content: <project>/Content/.
    static FString ProjectContentDir();
    // Shipped configuration: <project>/Config/.
    static FString ProjectConfigDir();
    // The user folder (see above).
    static FString ProjectUserDir();
    // $XDG_DATA_HOME/Icebound/, or ~/.local/share/Icebound/ (empty when there is no home).
    static FString PerUserDataDir();
    static FString ProjectSavedDir();
    static FString ProjectLogDir();
    // Where the engine writes ini files: <saved>/Config/.
    static FString GeneratedConfigDir();

    // Full path with '/' separators, "." and ".." collapsed; relative paths are taken from the
    // current working directory.
    static FString ConvertRelativePathToFull(const FString& Path);
    // The separators of this platform ('/' here).
    static void MakePlatformFilename(FString& Path);
    static void NormalizeFilename(FString& Path);  // '\' becomes '/'
    static bool IsRelative(const FString& Path);

    // Joins pieces with exactly one '/' between them.
    static FString Combine(std::initializer_list<std::string_view> Pieces);
    template <typename... T>
    static FString Combine(const T&... Pieces) {
        return Combine({std::string_view(Pieces)...});
    }
    static FString GetCleanFilename(const FString& Path);  // "a/b/c.txt" -> "c.txt"
    static FString GetBaseFilename(const FString& Path);   // "a/b/c.txt" -> "c"
    static FString GetExtension(const FString& Path);      // "a/b/c.txt" -> "txt"
    static FString GetPath(const FString& Path);           // "a/b/c.txt" -> "a/b"
    static bool FileExists(const FString& Path);
    static bool DirectoryExists(const FString& Path);
};
