// File system operations. Every call reports failure by its result and never throws.
//
// Writes that create a file (Copy, Move) make the destination's folder tree first. Move with
// replace is a rename, so a reader sees either the old file or the new one, never a mix.
#pragma once

#include "engine/core/String.h"

enum ECopyResult : uint32 { COPY_OK = 0, COPY_Fail = 1, COPY_Canceled = 2 };

class IFileManager {
public:
    static IFileManager& Get();

    // Size in bytes, or -1 when there is no such file.
    int64 FileSize(const char* Filename);
    bool FileExists(const char* Filename);
    bool DirectoryExists(const char* Directory);
    // True when the file is gone afterwards (a missing file counts unless bRequireExists).
    bool Delete(const char* Filename, bool bRequireExists = false, bool bEvenReadOnly = false, bool bQuiet = false);
    ECopyResult Copy(const char* Dest, const char* Src, bool bReplace = true, bool bEvenIfReadOnly = false);
    // Renames Src to Dest; fails when Dest exists and not bReplace. Across file systems it copies
    // and deletes.
    bool Move(const char* Dest, const char* Src, bool bReplace = true, bool bEvenIfReadOnly = false);
    // With bTree the missing parents are made too. True when the folder exists afterwards.
    bool MakeDirectory(const char* Path, bool bTree = false);
    // Removes a folder; with bTree also everything in it.
    bool DeleteDirectory(const char* Path, bool bRequireExists = false, bool bTree = false);
    // Names (not paths) of the files in Directory whose extension is Extension ("" or "*" for all,
    // with or without the dot), sorted by name.
    TArray<FString> FindFiles(const char* Directory, const char* Extension = "");
};
