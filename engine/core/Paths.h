// Folders of the project and path helpers. Every folder ends with '/'.
//
// RootDir: the environment variable ICEBOUND_ROOT when it is set (tests and scripts set it),
// otherwise the folder that holds the running executable. The project folder is the root.
// The user folder holds what the game writes (Saved/, with Logs/ and Config/ under it); it is the
// project folder unless the command line gives -userdir=<folder>, which moves all of it there.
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
    // The user folder: -userdir= when given, else the project folder.
    static FString ProjectUserDir();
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
