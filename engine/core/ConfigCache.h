// Ini files and the cache that reads and writes them.
//
// File format: "[Section]" lines open sections; "Key=Value" lines belong to the section above;
// lines starting with ';' or '#' and blank lines are kept as they are. A value in double quotes
// may hold \" \\ \n \r escapes; values that need them (leading or trailing blanks, quotes, line
// breaks) are written that way, so no value can spill into a line of its own. Keys and sections
// compare without regard to ASCII case. Writing a key keeps every other section, key and comment.
//
// GConfig caches each file on first use; Set* changes the cached copy, and Flush writes changed
// files (each write replaces the file in one step). Game-thread use; calls are also serialised
// by a lock.
#pragma once

#include "engine/core/String.h"

class FConfigFile {
public:
    bool Read(const FString& Filename);  // false when the file cannot be read (the file is emptied)
    bool Write(const FString& Filename) const;
    void ParseText(const FString& Text);
    FString ToText() const;

    const FString* Find(std::string_view Section, std::string_view Key) const;
    void SetValue(std::string_view Section, std::string_view Key, const FString& Value);
    bool RemoveKey(std::string_view Section, std::string_view Key);
    bool HasSection(std::string_view Section) const;
    TArray<FString> GetSectionNames() const;
    TArray<FString> GetKeys(std::string_view Section) const;

    bool bDirty = false;

private:
    struct FLine {
        FString Key;    // empty for a comment or blank line
        FString Value;  // the value, or the raw text of a comment line
    };
    struct FSection {
        FString Name;
        TArray<FLine> Lines;
    };
    FSection* FindSection(std::string_view Name);
    const FSection* FindSection(std::string_view Name) const;

    TArray<FLine> Preamble;  // lines before the first section
    TArray<FSection> Sections;
};

class FConfigCacheIni {
public:
    bool GetString(const char* Section, const char* Key, FString& Value, const FString& Filename);
    bool GetInt(const char* Section, const char* Key, int32& Value, const FString& Filename);
    bool GetFloat(const char* Section, const char* Key, float& Value, const FString& Filename);
    // "True", "Yes", "On" and non-zero numbers are true, in any case.
    bool GetBool(const char* Section, const char* Key, bool& Value, const FString& Filename);
    void SetString(const char* Section, const char* Key, const FString& Value, const FString& Filename);
    void SetInt(const char* Section, const char* Key, int32 Value, const FString& Filename);
    void SetFloat(const char* Section, const char* Key, float Value, const FString& Filename);
    void SetBool(const char* Section, const char* Key, bool Value, const FString& Filename);
    bool RemoveKey(const char* Section, const char* Key, const FString& Filename);

    // Writes the changed files (only Filename when it is given); with bRemoveFromCache the
    // files are read again on next use.
    void Flush(bool bRemoveFromCache, const FString& Filename = FString());
    // Forgets every cached file without writing (tests, or a changed user folder).
    void Reset();

    // Sets GGameUserSettingsIni from the current paths and drops the cache. The app calls it once
    // the command line is known.
    static void InitializeConfigSystem();

    FConfigCacheIni();
    ~FConfigCacheIni();
    FConfigCacheIni(const FConfigCacheIni&) = delete;
    FConfigCacheIni& operator=(const FConfigCacheIni&) = delete;

private:
    struct FState;
    FState* State;
};

extern FConfigCacheIni* GConfig;
// Full path of the user-settings file, <saved>/Config/GameUserSettings.ini.
extern FString GGameUserSettingsIni;
