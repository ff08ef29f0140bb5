/*
 * Queries, copies, moves, deletes and lists files and folders on top of std::filesystem. The calls
 * use the std::error_code overloads, so that file system failures come back as return values. Copy
 * and Move create the parent folder of the destination themselves, and Move falls back on Copy
 * when a plain rename cannot cross file systems. The manager keeps no state between calls.
 */
#include "engine/core/FileManager.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
bool MakeParent(const fs::path& Path) {
    const fs::path Parent = Path.parent_path();
    if (Parent.empty()) return true;
    std::error_code Error;
    fs::create_directories(Parent, Error);
    return fs::is_directory(Parent, Error);
}
}  // namespace

IFileManager& IFileManager::Get() {
    // Built on the first call and shared by all callers; the language makes this initialisation
    // happen once even across threads.
    static IFileManager Instance;
    return Instance;
}

int64 IFileManager::FileSize(const char* Filename) {
    std::error_code Error;
    // Folders and missing files give -1, which keeps them apart from an empty file with size 0.
    if (!fs::is_regular_file(Filename, Error)) return -1;
    const auto Size = fs::file_size(Filename, Error);
    return Error ? -1 : static_cast<int64>(Size);
}

bool IFileManager::FileExists(const char* Filename) {
    std::error_code Error;
    return fs::is_regular_file(Filename, Error);
}

bool IFileManager::DirectoryExists(const char* Directory) {
    std::error_code Error;
    return fs::is_directory(Directory, Error);
}

bool IFileManager::Delete(const char* Filename, bool bRequireExists, bool, bool) {
    std::error_code Error;
    // A missing file counts as deleted unless bRequireExists is set, but a folder under that name
    // still gives false.
    if (!fs::is_regular_file(Filename, Error)) return !bRequireExists && !fs::exists(Filename, Error);
    return fs::remove(Filename, Error) && !Error;
}

ECopyResult IFileManager::Copy(const char* Dest, const char* Src, bool bReplace, bool) {
    std::error_code Error;
    if (!fs::is_regular_file(Src, Error)) return COPY_Fail;
    // Copying a file onto itself is refused even with bReplace, whereas Move treats the same case
    // as already done.
    if (fs::exists(Dest, Error) && (!bReplace || fs::equivalent(Src, Dest, Error))) return COPY_Fail;
    if (!MakeParent(Dest)) return COPY_Fail;
    // Copy beside the destination first, so a failed copy never leaves a half file under its name.
    const fs::path Temp = fs::path(Dest).concat(".copying");
    // Overwriting is allowed here because an earlier interrupted copy may have left its temporary
    // file behind.
    if (!fs::copy_file(Src, Temp, fs::copy_options::overwrite_existing, Error) || Error) {
        fs::remove(Temp, Error);
        return COPY_Fail;
    }
    fs::rename(Temp, Dest, Error);
    if (Error) {
        fs::remove(Temp, Error);
        return COPY_Fail;
    }
    return COPY_OK;
}

bool IFileManager::Move(const char* Dest, const char* Src, bool bReplace, bool) {
    std::error_code Error;
    if (!fs::exists(Src, Error)) return false;
    if (fs::exists(Dest, Error)) {
        if (!bReplace) return false;
        if (fs::equivalent(Src, Dest, Error)) return true;
    }
    if (!MakeParent(Dest)) return false;
    fs::rename(Src, Dest, Error);
    if (!Error) return true;
    // Only a move between file systems is worth retrying as a copy. Copy accepts regular files
    // alone, so a folder cannot be moved this way.
    if (Error != std::errc::cross_device_link) return false;
    // Replacing is passed as true because bReplace was already checked above.
    if (Copy(Dest, Src, true) != COPY_OK) return false;
    fs::remove(Src, Error);
    return true;
}

bool IFileManager::MakeDirectory(const char* Path, bool bTree) {
    std::error_code Error;
    if (fs::is_directory(Path, Error)) return true;
    // Without bTree only the last folder is made, so its parent must exist already.
    if (bTree) fs::create_directories(Path, Error);
    else fs::create_directory(Path, Error);
    return fs::is_directory(Path, Error);
}

bool IFileManager::DeleteDirectory(const char* Path, bool bRequireExists, bool bTree) {
    std::error_code Error;
    if (!fs::is_directory(Path, Error)) return !bRequireExists;
    // Without bTree only an empty folder can go; one with contents stays, and the check below then
    // returns false.
    if (bTree) fs::remove_all(Path, Error);
    else fs::remove(Path, Error);
    return !fs::exists(Path, Error);
}

TArray<FString> IFileManager::FindFiles(const char* Directory, const char* Extension) {
    TArray<FString> Out;
    std::string_view Wanted = Extension ? Extension : "";
    if (Wanted == "*" || Wanted == "*.*") Wanted = {};
    // Strips the star and then the dot, so "*.txt", ".txt" and "txt" all end up as ".txt". An
    // empty result lets every regular file through.
    if (!Wanted.empty() && Wanted[0] == '*') Wanted.remove_prefix(1);
    if (!Wanted.empty() && Wanted[0] == '.') Wanted.remove_prefix(1);
    const std::string Ext = Wanted.empty() ? std::string() : std::string(".").append(Wanted);
    std::error_code Error;
    for (fs::directory_iterator It(Directory, Error), End; !Error && It != End; It.increment(Error)) {
        if (!It->is_regular_file(Error)) continue;
        const fs::path& P = It->path();
        // extension() gives just the last part, ".gz" for "a.tar.gz", so a wanted "tar.gz" matches
        // nothing.
        if (!Ext.empty() && FCString::Stricmp(P.extension().string(), Ext) != 0) continue;
        Out.Add(FString(P.filename().string()));
    }
    // Directory order is unspecified, so sorting makes the result repeatable. A folder that cannot
    // be opened gives an empty list.
    Out.Sort();
    return Out;
}
