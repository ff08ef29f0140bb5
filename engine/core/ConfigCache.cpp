/*
 * Parses ini text into sections of lines, edits it in memory and writes it back. FConfigFile
 * handles one file and keeps comments and blank lines as lines with an empty key, so that they
 * survive a rewrite. FConfigCacheIni maps file names to such objects: the typed getters and
 * setters go through GetString and SetString, which load a file on first use under the lock. A
 * setter changes only the cached copy and its bDirty flag; the change reaches the disk at the next
 * Flush, and Reset drops it.
 */
#include "engine/core/ConfigCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/core/FileHelper.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace {
// Undoes QuoteIfNeeded. Text that is not enclosed in double quotes comes back as it is, with its
// backslashes untouched.
FString Unquote(const FString& Raw) {
    if (Raw.size() < 2 || Raw.front() != '"' || Raw.back() != '"') return Raw;
    FString Out;
    for (size_t I = 1; I + 1 < Raw.size(); ++I) {
        char C = Raw[I];
        // The bound keeps the closing quote from being taken as an escaped character: in "a\" the
        // backslash has nothing left to escape and stays. An unknown escape such as \x yields the
        // x alone.
        if (C == '\\' && I + 2 < Raw.size()) {
            const char N = Raw[++I];
            C = N == 'n' ? '\n' : N == 'r' ? '\r' : N;
        }
        Out += C;
    }
    return Out;
}

// Blanks inside a value need no quotes, so a b is written as it is, while C:\x becomes "C:\\x".
// The test for an empty value comes first because front() and back() need at least one character.
FString QuoteIfNeeded(const FString& Value) {
    const char* Blanks = " \t\r\n\v\f";  // what reading trims from both ends
    const bool bNeeds = !Value.IsEmpty() && (std::strchr(Blanks, Value.front()) || std::strchr(Blanks, Value.back()) ||
                                             Value.find_first_of("\"\\\r\n") != FString::npos);
    if (!bNeeds) return Value;
    FString Out = "\"";
    for (char C : Value) {
        if (C == '"' || C == '\\') Out += '\\';
        if (C == '\n') { Out += "\\n"; continue; }
        if (C == '\r') { Out += "\\r"; continue; }
        Out += C;
    }
    return Out + "\"";
}

// Keys and section names never hold a line break, '=' (keys) or ']' (sections).
FString CleanName(std::string_view Name, const char* Forbidden) {
    FString Out;
    for (char C : Name)
        if (!std::strchr(Forbidden, C)) Out += C;
    // Parsing trims keys, so a key stored with outer blanks would no longer match after a write
    // and a read.
    return Out.TrimStartAndEnd();
}
}  // namespace

// Returns the first match. The pointer leads into the Sections array, so it must not be used after
// a section has been added.
FConfigFile::FSection* FConfigFile::FindSection(std::string_view Name) {
    for (FSection& S : Sections)
        if (FCString::Stricmp(S.Name, Name) == 0) return &S;
    return nullptr;
}

const FConfigFile::FSection* FConfigFile::FindSection(std::string_view Name) const {
    for (const FSection& S : Sections)
        if (FCString::Stricmp(S.Name, Name) == 0) return &S;
    return nullptr;
}

// Replaces the whole content. Target is the list that receives the next line: first the preamble,
// then the section opened last.
void FConfigFile::ParseText(const FString& Text) {
    Preamble.Empty();
    Sections.Empty();
    TArray<FLine>* Target = &Preamble;
    for (FString Line : Text.ParseIntoArray("\n", false)) {
        if (!Line.IsEmpty() && Line.back() == '\r') Line.pop_back();
        const FString Trimmed = Line.TrimStartAndEnd();
        if (Trimmed.size() >= 2 && Trimmed.front() == '[' && Trimmed.back() == ']') {
            const FString Name = Trimmed.Mid(1, Trimmed.Len() - 2);
            // A repeated header reopens the first section of that name, so its lines are merged
            // there. Target is taken again after the Add, as growing Sections may move the
            // sections and their line lists.
            FSection* Existing = FindSection(Name);
            if (!Existing) {
                Sections.Add(FSection{Name, {}});
                Existing = &Sections.Last();
            }
            Target = &Existing->Lines;
            continue;
        }
        const size_t Eq = Trimmed.find('=');
        const bool bComment = Trimmed.IsEmpty() || Trimmed[0] == ';' || Trimmed[0] == '#';
        // A line without '=' or with nothing before it is kept as raw text under an empty key.
        // Lookups skip empty keys, and ToText writes such lines back unquoted.
        if (bComment || Eq == FString::npos || Eq == 0) {
            Target->Add(FLine{FString(), Line});
            continue;
        }
        // The first '=' splits the line, so a value may hold more of them. Trimming comes before
        // unquoting, which saves blanks inside the quotes: Path = "a=b " gives the key Path and
        // the value a=b with its final blank.
        Target->Add(FLine{Trimmed.Left(static_cast<int32>(Eq)).TrimStartAndEnd(),
                          Unquote(Trimmed.Mid(static_cast<int32>(Eq) + 1).TrimStartAndEnd())});
    }
    // The split leaves one empty piece after a final line break; it is not a line of the file.
    auto DropTrailingBlank = [](TArray<FLine>& Lines) {
        if (!Lines.IsEmpty() && Lines.Last().Key.IsEmpty() && Lines.Last().Value.IsEmpty()) Lines.Pop();
    };
    DropTrailingBlank(Sections.IsEmpty() ? Preamble : Sections.Last().Lines);
    // The content now matches its source, so Flush has nothing to write until an edit changes
    // something.
    bDirty = false;
}

FString FConfigFile::ToText() const {
    FString Out;
    auto WriteLines = [&Out](const TArray<FLine>& Lines) {
        for (const FLine& L : Lines) Out += L.Key.IsEmpty() ? L.Value + "\n" : L.Key + "=" + QuoteIfNeeded(L.Value) + "\n";
    };
    WriteLines(Preamble);
    for (const FSection& S : Sections) {
        Out += "[" + S.Name + "]\n";
        WriteLines(S.Lines);
    }
    return Out;
}

bool FConfigFile::Read(const FString& Filename) {
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, *Filename)) {
        // A failed read still clears the old content and leaves the file not dirty, so a missing
        // file is not created until a value is set.
        ParseText(FString());
        return false;
    }
    ParseText(Text);
    return true;
}

bool FConfigFile::Write(const FString& Filename) const {
    return FFileHelper::SaveStringToFileSafely(ToText(), *Filename, EEncodingOptions::ForceUTF8WithoutBOM, ".tmp");
}

// The first of several equal keys wins. The pointer leads into the stored line and may dangle
// after the next edit, which is why GetString copies the value while it holds the lock.
const FString* FConfigFile::Find(std::string_view Section, std::string_view Key) const {
    const FSection* S = FindSection(Section);
    if (!S) return nullptr;
    for (const FLine& L : S->Lines)
        if (!L.Key.IsEmpty() && FCString::Stricmp(L.Key, Key) == 0) return &L.Value;
    return nullptr;
}

void FConfigFile::SetValue(std::string_view Section, std::string_view Key, const FString& Value) {
    const FString SectionName = CleanName(Section, "]\r\n");
    const FString KeyName = CleanName(Key, "=\r\n");
    // A name with nothing left after cleaning is ignored without an error, since an empty key
    // would turn the value into a raw line.
    if (SectionName.IsEmpty() || KeyName.IsEmpty()) return;
    FSection* S = FindSection(SectionName);
    if (!S) {
        Sections.Add(FSection{SectionName, {}});
        S = &Sections.Last();
    }
    for (FLine& L : S->Lines) {
        if (!L.Key.IsEmpty() && FCString::Stricmp(L.Key, KeyName) == 0) {
            // The comparison must come before the assignment; setting an equal value then causes
            // no write.
            if (L.Value != Value) bDirty = true;
            L.Value = Value;
            return;
        }
    }
    // New keys go after the section's last key, before trailing blank lines.
    int32 At = S->Lines.Num();
    while (At > 0 && S->Lines[At - 1].Key.IsEmpty() && S->Lines[At - 1].Value.TrimStartAndEnd().IsEmpty()) --At;
    S->Lines.Insert(FLine{KeyName, Value}, At);
    bDirty = true;
}

bool FConfigFile::RemoveKey(std::string_view Section, std::string_view Key) {
    FSection* S = FindSection(Section);
    if (!S) return false;
    // Removes every line with this key, whereas SetValue changes only the first.
    const int32 Removed =
        S->Lines.RemoveAll([Key](const FLine& L) { return !L.Key.IsEmpty() && FCString::Stricmp(L.Key, Key) == 0; });
    if (Removed > 0) bDirty = true;
    return Removed > 0;
}

bool FConfigFile::HasSection(std::string_view Section) const { return FindSection(Section) != nullptr; }

TArray<FString> FConfigFile::GetSectionNames() const {
    TArray<FString> Out;
    for (const FSection& S : Sections) Out.Add(S.Name);
    return Out;
}

TArray<FString> FConfigFile::GetKeys(std::string_view Section) const {
    TArray<FString> Out;
    if (const FSection* S = FindSection(Section))
        for (const FLine& L : S->Lines)
            if (!L.Key.IsEmpty()) Out.Add(L.Key);
    return Out;
}

// The open files by name. The unique_ptr keeps each FConfigFile at a fixed address while the map
// grows.
struct FConfigCacheIni::FState {
    std::recursive_mutex Lock;
    TMap<FString, std::unique_ptr<FConfigFile>> Files;

    FConfigFile& File(const FString& Filename) {
        if (auto* Found = Files.Find(Filename)) return **Found;
        auto Loaded = std::make_unique<FConfigFile>();
        // The result of Read is not needed: a file that cannot be read is cached as an empty one,
        // and the disk is not tried again until the entry is dropped.
        Loaded->Read(Filename);
        return *Files.Add(Filename, std::move(Loaded));
    }
};

FConfigCacheIni::FConfigCacheIni() : State(new FState) {}
FConfigCacheIni::~FConfigCacheIni() { delete State; }

bool FConfigCacheIni::GetString(const char* Section, const char* Key, FString& Value, const FString& Filename) {
    std::lock_guard Guard(State->Lock);
    const FString* Found = State->File(Filename).Find(Section, Key);
    // Value stays untouched when the key is missing, so a caller can put its default there
    // beforehand.
    if (!Found) return false;
    Value = *Found;
    return true;
}

bool FConfigCacheIni::GetInt(const char* Section, const char* Key, int32& Value, const FString& Filename) {
    FString Text;
    // False means either that the key is missing or that its text did not convert.
    return GetString(Section, Key, Text, Filename) && FCString::TryAtoi(*Text, Value);
}

bool FConfigCacheIni::GetFloat(const char* Section, const char* Key, float& Value, const FString& Filename) {
    FString Text;
    return GetString(Section, Key, Text, Filename) && FCString::TryAtof(*Text, Value);
}

bool FConfigCacheIni::GetBool(const char* Section, const char* Key, bool& Value, const FString& Filename) {
    FString Text;
    if (!GetString(Section, Key, Text, Filename)) return false;
    // The return value only tells whether the key exists. Unrecognised text such as maybe has no
    // leading number, so it reads as false, while 2x reads as true.
    Value = Text.Equals("true", ESearchCase::IgnoreCase) || Text.Equals("yes", ESearchCase::IgnoreCase) ||
            Text.Equals("on", ESearchCase::IgnoreCase) || std::strtol(*Text, nullptr, 10) != 0;
    return true;
}

void FConfigCacheIni::SetString(const char* Section, const char* Key, const FString& Value, const FString& Filename) {
    std::lock_guard Guard(State->Lock);
    State->File(Filename).SetValue(Section, Key, Value);
}

void FConfigCacheIni::SetInt(const char* Section, const char* Key, int32 Value, const FString& Filename) {
    SetString(Section, Key, FString::FromInt(Value), Filename);
}

void FConfigCacheIni::SetFloat(const char* Section, const char* Key, float Value, const FString& Filename) {
    // %f writes six decimals, so 1.5 is stored as 1.500000.
    SetString(Section, Key, FString::Printf("%f", static_cast<double>(Value)), Filename);
}

void FConfigCacheIni::SetBool(const char* Section, const char* Key, bool Value, const FString& Filename) {
    SetString(Section, Key, Value ? "True" : "False", Filename);
}

bool FConfigCacheIni::RemoveKey(const char* Section, const char* Key, const FString& Filename) {
    std::lock_guard Guard(State->Lock);
    return State->File(Filename).RemoveKey(Section, Key);
}

void FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename) {
    std::lock_guard Guard(State->Lock);
    for (auto& Entry : State->Files) {
        if (!Filename.IsEmpty() && Entry.Key != Filename) continue;
        FConfigFile& File = *Entry.Value;
        if (!File.bDirty) continue;
        // After a failed write the file stays dirty, so a later Flush tries again as long as the
        // file is still cached.
        if (File.Write(Entry.Key)) File.bDirty = false;
        else UE_LOG(LogConfig, Warning, "Could not write %s", *Entry.Key);
    }
    // Entries are removed only after the loop, because the map must not change while it is being
    // walked.
    if (!bRemoveFromCache) return;
    if (Filename.IsEmpty()) State->Files.Empty();
    else State->Files.Remove(Filename);
}

void FConfigCacheIni::Reset() {
    std::lock_guard Guard(State->Lock);
    State->Files.Empty();
}

namespace {
FConfigCacheIni& ConfigInstance() {
    static FConfigCacheIni* Instance = new FConfigCacheIni;  // lives until exit
    return *Instance;
}
}  // namespace

// Both globals are set during static initialisation, so static initialisers in other source files
// cannot rely on them. The path is computed again in InitializeConfigSystem, once the command line
// is known.
FConfigCacheIni* GConfig = &ConfigInstance();
FString GGameUserSettingsIni = FPaths::GeneratedConfigDir() + "GameUserSettings.ini";

void FConfigCacheIni::InitializeConfigSystem() {
    GConfig->Reset();
    GGameUserSettingsIni = FPaths::GeneratedConfigDir() + "GameUserSettings.ini";
}
