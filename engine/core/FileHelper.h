// Whole-file text reading and writing.
//
// Strings hold UTF-8. Reading detects a byte-order mark (UTF-8, UTF-16 LE/BE); text without one
// is taken as UTF-8 when it is valid UTF-8 and as 8-bit Latin-1 otherwise. Writing makes the
// folder tree of the file first.
#pragma once

#include "engine/core/String.h"

class IFileManager;

enum class EEncodingOptions {
    AutoDetect,           // UTF-8 without byte-order mark
    ForceAnsi,            // 8-bit Latin-1; characters beyond it become '?'
    ForceUTF8,            // UTF-8 with byte-order mark
    ForceUTF8WithoutBOM,  // UTF-8 without byte-order mark
};

enum EFileWrite : uint32 { FILEWRITE_None = 0, FILEWRITE_Append = 0x08 };

class FFileHelper {
public:
    using EEncodingOptions = ::EEncodingOptions;

    static bool LoadFileToString(FString& Result, const char* Filename);
    // The file's lines without their line ends; empty lines are dropped. False when the file
    // cannot be read.
    static bool LoadFileToStringArray(TArray<FString>& Result, const char* Filename);
    static bool LoadFileToArray(TArray<uint8>& Result, const char* Filename);

    // Writes (or with FILEWRITE_Append appends) the text; true when every byte was written.
    static bool SaveStringToFile(std::string_view Text, const char* Filename,
                                 EEncodingOptions Encoding = EEncodingOptions::AutoDetect,
                                 IFileManager* FileManager = nullptr, uint32 WriteFlags = FILEWRITE_None);
    static bool SaveArrayToFile(const TArray<uint8>& Bytes, const char* Filename);

    // Replaces the file as one step: writes Filename + TempSuffix, flushes it to the disk, then
    // renames it over Filename. On any failure the old file stays as it was and the temporary
    // file is removed.
    static bool SaveStringToFileSafely(std::string_view Text, const char* Filename,
                                       EEncodingOptions Encoding = EEncodingOptions::AutoDetect,
                                       const char* TempSuffix = ".new");

    // The lines of a text, split at CR, LF or CR LF; empty lines are dropped.
    static TArray<FString> SplitLines(std::string_view Text);

    // Text conversions used by the loaders and savers.
    static FString DecodeText(const uint8* Data, size_t Size);
    static std::string EncodeText(std::string_view Utf8, EEncodingOptions Encoding);
};
