/*
 * Works out the project and user folders and handles paths as text. The folder getters build on
 * each other: content and config hang off RootDir, while saved, log and generated config hang off
 * ProjectUserDir, which picks between the command line, the project and the per-user folder.
 * Nearly all of them pass through ConvertRelativePathToFull and WithSlash, so callers can append a
 * name directly. None of them creates a folder.
 */
#include "engine/core/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"

namespace {
namespace fs = std::filesystem;

FString WithSlash(FString Path) {
    // The empty test must come first, since back() needs a character; an empty path becomes "/".
    if (Path.IsEmpty() || Path.back() != '/') Path += '/';
    return Path;
}

fs::path ExecutableDir() {
    std::error_code Error;
    // The link names the running binary itself, so the result does not depend on argv[0] or the
    // working folder. If it can't be read, the working folder stands in.
    const fs::path Exe = fs::read_symlink("/proc/self/exe", Error);
    if (Error) return fs::current_path(Error);
    return Exe.parent_path();
}

// The project folder is the one that holds the shipped settings.
bool IsProjectFolder(const fs::path& Dir) {
    std::error_code Error;
    return fs::is_regular_file(Dir / "Config" / "DefaultGame.ini", Error);
}

FString FindProjectFolder() {
    const fs::path ExeDir = ExecutableDir();
    for (fs::path Dir = ExeDir; !Dir.empty(); Dir = Dir.parent_path()) {
        if (IsProjectFolder(Dir)) return FString(Dir.string());
        // The parent of "/" is "/" again, so without this test the walk would never end at the
        // root.
        if (Dir == Dir.parent_path()) break;
    }
#ifdef ICEBOUND_SOURCE_DIR
    if (IsProjectFolder(ICEBOUND_SOURCE_DIR)) return FString(ICEBOUND_SOURCE_DIR);
#endif
    return FString(ExeDir.string());
}

// Creating files in a folder takes both write and search permission, hence the two flags.
bool IsWritableFolder(const FString& Dir) { return ::access(*Dir, W_OK | X_OK) == 0; }

// An absolute path from the environment, or empty.
FString AbsoluteEnv(const char* Name) {
    const char* Value = std::getenv(Name);
    // A relative value counts as not set, so XDG_DATA_HOME=data falls through to HOME.
    return Value && Value[0] == '/' ? FString(Value) : FString();
}
}  // namespace

FString FPaths::RootDir() {
    const char* Env = std::getenv("ICEBOUND_ROOT");
    if (Env && *Env) return WithSlash(ConvertRelativePathToFull(FString(Env)));
    // The search runs once and its result stays for the life of the process, while ICEBOUND_ROOT
    // above is read on every call and wins even after the search.
    static const FString Found = WithSlash(ConvertRelativePathToFull(FindProjectFolder()));
    return Found;
}

FString FPaths::ProjectDir() { return RootDir(); }

FString FPaths::ProjectContentDir() { return ProjectDir() + "Content/"; }

FString FPaths::ProjectConfigDir() { return ProjectDir() + "Config/"; }

FString FPaths::PerUserDataDir() {
    FString Base = AbsoluteEnv("XDG_DATA_HOME");
    if (Base.IsEmpty()) {
        FString Home = AbsoluteEnv("HOME");
        if (Home.IsEmpty())
            if (const passwd* Entry = ::getpwuid(::getuid());
                Entry && Entry->pw_dir && Entry->pw_dir[0] == '/')
                Home = FString(Entry->pw_dir);
        // ProjectUserDir takes the empty result as no per-user folder and stays with the project.
        if (Home.IsEmpty()) return FString();
        Base = Combine(Home, ".local/share");
    }
    return WithSlash(ConvertRelativePathToFull(Combine(Base, "Icebound")));
}

FString FPaths::ProjectUserDir() {
    FString UserDir;
    // Passing false keeps ',' and ')' in the folder name. An empty -userdir= is ignored.
    if (FParse::Value(FCommandLine::Get(), "userdir=", UserDir, false) && !UserDir.IsEmpty())
        return WithSlash(ConvertRelativePathToFull(UserDir));
    // A read-only install keeps the player's files in the per-user folder instead.
    const FString Project = ProjectDir();
    const FString Saved = Project + "Saved";
    // An existing Saved is judged by its own permissions, which can differ from the project's;
    // without one, the project folder must allow creating it.
    const bool bProjectWritable =
        DirectoryExists(Saved) ? IsWritableFolder(Saved) : IsWritableFolder(Project);
    if (bProjectWritable) return Project;
    const FString PerUser = PerUserDataDir();
    return PerUser.IsEmpty() ? Project : PerUser;
}

FString FPaths::ProjectSavedDir() { return ProjectUserDir() + "Saved/"; }

FString FPaths::ProjectLogDir() { return ProjectSavedDir() + "Logs/"; }

FString FPaths::GeneratedConfigDir() { return ProjectSavedDir() + "Config/"; }

void FPaths::NormalizeFilename(FString& Path) {
    for (char& C : Path)
        if (C == '\\') C = '/';
}

void FPaths::MakePlatformFilename(FString& Path) { NormalizeFilename(Path); }

// An empty path counts as relative, so its full path is the working folder.
bool FPaths::IsRelative(const FString& Path) { return Path.IsEmpty() || (Path[0] != '/' && Path[0] != '\\'); }

FString FPaths::ConvertRelativePathToFull(const FString& Path) {
    FString In = Path;
    NormalizeFilename(In);
    if (IsRelative(In)) {
        std::error_code Error;
        FString Cwd(std::filesystem::current_path(Error).string());
        In = WithSlash(Cwd) + In;
    }
    // The split loses the final slash, so it is noted here and put back at the end. "/a/./b/../c/"
    // leaves the parts a and c and gives "/a/c/".
    const bool bTrailing = In.size() > 1 && In.back() == '/';
    TArray<FString> Parts;
    for (const FString& Piece : In.ParseIntoArray("/", true)) {
        if (Piece == ".") continue;
        if (Piece == "..") {
            // ".." removes the part before it by text alone, without following symbolic links; at
            // the root it is dropped, so "/../x" gives "/x".
            if (!Parts.IsEmpty()) Parts.Pop();
            continue;
        }
        Parts.Add(Piece);
    }
    FString Out = "/" + FString::Join(Parts, "/");
    // The size test keeps a path that collapsed to "/" from becoming "//".
    if (bTrailing && Out.size() > 1) Out += '/';
    return Out;
}

FString FPaths::Combine(std::initializer_list<std::string_view> Pieces) {
    FString Out;
    for (std::string_view Piece : Pieces) {
        // Skipped so that an empty piece adds no slash of its own.
        if (Piece.empty()) continue;
        if (Out.IsEmpty()) {
            Out = FString(Piece);
            continue;
        }
        const bool bOutSlash = Out.back() == '/';
        const bool bPieceSlash = Piece.front() == '/';
        // A leading slash does not restart the path: "a/" and "/b" give "a/b", as do "a" and "b".
        if (bOutSlash && bPieceSlash)
            Piece.remove_prefix(1);
        else if (!bOutSlash && !bPieceSlash)
            Out += '/';
        Out += Piece;
    }
    return Out;
}

FString FPaths::GetCleanFilename(const FString& Path) {
    const size_t Slash = Path.find_last_of("/\\");
    return Slash == FString::npos ? Path : FString(Path.substr(Slash + 1));
}

FString FPaths::GetBaseFilename(const FString& Path) {
    const FString Clean = GetCleanFilename(Path);
    // Only the last dot splits: "a.tar.gz" gives "a.tar" here and "gz" from GetExtension.
    const size_t Dot = Clean.rfind('.');
    return Dot == FString::npos ? Clean : FString(Clean.substr(0, Dot));
}

FString FPaths::GetExtension(const FString& Path) {
    // Cutting the folders off first keeps a dot in a folder name, as in "v1.2/readme", from
    // starting an extension.
    const FString Clean = GetCleanFilename(Path);
    const size_t Dot = Clean.rfind('.');
    return Dot == FString::npos ? FString() : FString(Clean.substr(Dot + 1));
}

FString FPaths::GetPath(const FString& Path) {
    const size_t Slash = Path.find_last_of("/\\");
    // "/a" gives an empty string too, because the slash itself is not kept.
    return Slash == FString::npos ? FString() : FString(Path.substr(0, Slash));
}

bool FPaths::FileExists(const FString& Path) {
    std::error_code Error;
    // With the error code overload a failed lookup gives false instead of throwing.
    return std::filesystem::is_regular_file(std::string(Path), Error);
}

bool FPaths::DirectoryExists(const FString& Path) {
    std::error_code Error;
    return std::filesystem::is_directory(std::string(Path), Error);
}
