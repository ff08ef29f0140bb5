/*
 * Moves whole files between disk and memory and converts their text to and from UTF-8. Loading
 * reads the raw bytes first and then decodes them, so a caller's result is replaced only after the
 * read has succeeded. Saving encodes first and passes the bytes to WriteFile, which makes the
 * parent folder, opens the file and writes until nothing is left. The safe variant sends the same
 * path to a temporary name and renames it over the target at the end.
 */
#include "engine/core/FileHelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/Utf8.h"

namespace fs = std::filesystem;

namespace {
// Expects the byte-order mark to be stripped already. Surrogates without a partner become U+FFFD,
// and an odd last byte is dropped.
FString DecodeUtf16(const uint8* Data, size_t Size, bool bBigEndian) {
    std::string Out;
    auto Unit = [&](size_t I) -> uint32 {
        return bBigEndian ? (uint32(Data[I]) << 8 | Data[I + 1]) : (uint32(Data[I + 1]) << 8 | Data[I]);
    };
    for (size_t I = 0; I + 1 < Size; I += 2) {
        uint32 Cp = Unit(I);
        if (Cp >= 0xD800 && Cp <= 0xDBFF && I + 3 < Size) {
            const uint32 Low = Unit(I + 2);
            if (Low >= 0xDC00 && Low <= 0xDFFF) {
                Cp = 0x10000 + ((Cp - 0xD800) << 10) + (Low - 0xDC00);
                I += 2;
            } else {
                // Only the high half is replaced; the unit after it is decoded by itself on the
                // next turn.
                Cp = 0xFFFD;
            }
        } else if (Cp >= 0xD800 && Cp <= 0xDFFF) {
            Cp = 0xFFFD;
        }
        FUtf8::Append(Out, Cp);
    }
    return FString(std::move(Out));
}

bool ReadAll(const char* Filename, std::string& Out) {
    FILE* File = std::fopen(Filename, "rb");
    if (!File) return false;
    Out.clear();
    char Buffer[65536];
    size_t Got;
    while ((Got = std::fread(Buffer, 1, sizeof(Buffer), File)) > 0) Out.append(Buffer, Got);
    // fread returns 0 both at the end of the file and on an error, so only ferror can tell a
    // complete read from a broken one.
    const bool bOk = !std::ferror(File);
    std::fclose(File);
    return bOk;
}

bool MakeParent(const char* Filename) {
    const fs::path Parent = fs::path(Filename).parent_path();
    // A bare file name has no parent and lands in the current directory, so there is nothing to
    // create.
    if (Parent.empty()) return true;
    std::error_code Error;
    fs::create_directories(Parent, Error);
    // The outcome is judged by whether the folder exists now, not by the error of the creation, so
    // a folder that was already there counts as success.
    return fs::is_directory(Parent, Error);
}

// Writes all bytes to an open descriptor; optionally flushes them to the disk.
bool WriteAll(int Fd, std::string_view Bytes, bool bSync) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        // write may take fewer bytes than it was given, so each turn continues from Done. A call
        // interrupted by a signal before it wrote anything is repeated.
        const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (N < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        Done += static_cast<size_t>(N);
    }
    return !bSync || ::fsync(Fd) == 0;
}

bool WriteFile(const char* Filename, std::string_view Bytes, bool bAppend, bool bSync) {
    if (!MakeParent(Filename)) return false;
    // Without bAppend the old contents are gone as soon as the file opens, before the first byte
    // is written.
    const int Flags = O_WRONLY | O_CREAT | O_CLOEXEC | (bAppend ? O_APPEND : O_TRUNC);
    const int Fd = ::open(Filename, Flags, 0644);
    if (Fd < 0) return false;
    const bool bOk = WriteAll(Fd, Bytes, bSync);
    // close stands first in the condition so that the descriptor is released even when writing
    // failed; an error it reports fails the save too.
    return ::close(Fd) == 0 && bOk;
}
}  // namespace

FString FFileHelper::DecodeText(const uint8* Data, size_t Size) {
    // The marks are tested before the UTF-8 check, because UTF-16 text of plain characters can
    // also pass as valid UTF-8 once its mark is ignored.
    if (Size >= 3 && Data[0] == 0xEF && Data[1] == 0xBB && Data[2] == 0xBF)
        return FString(reinterpret_cast<const char*>(Data) + 3, Size - 3);
    if (Size >= 2 && Data[0] == 0xFF && Data[1] == 0xFE) return DecodeUtf16(Data + 2, Size - 2, false);
    if (Size >= 2 && Data[0] == 0xFE && Data[1] == 0xFF) return DecodeUtf16(Data + 2, Size - 2, true);
    const std::string_view Raw(reinterpret_cast<const char*>(Data), Size);
    if (FUtf8::IsValid(Raw)) return FString(Raw);
    std::string Out;
    Out.reserve(Size + Size / 4);
    // Latin-1 byte values equal their code points, so 0xE9 becomes U+00E9, stored as the two bytes
    // C3 A9.
    for (uint8 C : Raw) FUtf8::Append(Out, C);
    return FString(std::move(Out));
}

std::string FFileHelper::EncodeText(std::string_view Utf8, EEncodingOptions Encoding) {
    switch (Encoding) {
        case EEncodingOptions::ForceUTF8:
            return std::string("\xEF\xBB\xBF") + std::string(Utf8);
        case EEncodingOptions::ForceAnsi: {
            std::string Out;
            Out.reserve(Utf8.size());
            uint32 Cp;
            for (size_t At = 0; At < Utf8.size();) {
                const size_t N = FUtf8::Decode(Utf8, At, Cp);
                // A length of 0 marks a malformed sequence. Moving on by one byte keeps the loop
                // from standing still and lets it pick up the next good character.
                if (N == 0) {
                    Out += '?';
                    ++At;
                    continue;
                }
                Out += Cp <= 0xFF ? static_cast<char>(Cp) : '?';
                At += N;
            }
            return Out;
        }
        case EEncodingOptions::AutoDetect:
        case EEncodingOptions::ForceUTF8WithoutBOM:
            break;
    }
    return std::string(Utf8);
}

bool FFileHelper::LoadFileToString(FString& Result, const char* Filename) {
    std::string Raw;
    if (!ReadAll(Filename, Raw)) return false;
    Result = DecodeText(reinterpret_cast<const uint8*>(Raw.data()), Raw.size());
    return true;
}

TArray<FString> FFileHelper::SplitLines(std::string_view Text) {
    TArray<FString> Lines;
    size_t At = 0;
    while (At < Text.size()) {
        size_t End = Text.find_first_of("\r\n", At);
        if (End == std::string_view::npos) End = Text.size();
        // An empty stretch between two line ends adds nothing, so "a\r\n\r\nb" yields just "a" and
        // "b".
        if (End > At) Lines.Add(FString(Text.substr(At, End - At)));
        At = End;
        // Taking an optional CR and then an optional LF consumes CR LF as one line end.
        if (At < Text.size() && Text[At] == '\r') ++At;
        if (At < Text.size() && Text[At] == '\n') ++At;
    }
    return Lines;
}

bool FFileHelper::LoadFileToStringArray(TArray<FString>& Result, const char* Filename) {
    FString Text;
    if (!LoadFileToString(Text, Filename)) return false;
    Result = SplitLines(Text);
    return true;
}

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const char* Filename) {
    std::string Raw;
    if (!ReadAll(Filename, Raw)) return false;
    Result.assign(Raw.begin(), Raw.end());
    return true;
}

bool FFileHelper::SaveStringToFile(std::string_view Text, const char* Filename, EEncodingOptions Encoding,
                                   IFileManager*, uint32 WriteFlags) {
    const bool bAppend = (WriteFlags & FILEWRITE_Append) != 0;
    std::string Bytes = EncodeText(Text, Encoding);
    // An appended piece never carries a byte-order mark into the middle of a file.
    if (bAppend && Encoding == EEncodingOptions::ForceUTF8) {
        std::error_code Error;
        // A file that is new or still empty keeps the three-byte mark, since the appended text
        // then starts the file.
        if (fs::exists(Filename, Error) && fs::file_size(Filename, Error) > 0) Bytes.erase(0, 3);
    }
    return WriteFile(Filename, Bytes, bAppend, false);
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Bytes, const char* Filename) {
    return WriteFile(Filename, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()),
                     false, false);
}

bool FFileHelper::SaveStringToFileSafely(std::string_view Text, const char* Filename,
                                         EEncodingOptions Encoding, const char* TempSuffix) {
    // A null or empty suffix falls back to ".new"; otherwise the temporary name would be the
    // target itself and opening it would truncate the old file.
    const std::string Temp = std::string(Filename) + (TempSuffix && *TempSuffix ? TempSuffix : ".new");
    std::error_code Error;
    // The flush has to come before the rename, so that the final name does not point to data that
    // has yet to reach the disk.
    if (!WriteFile(Temp.c_str(), EncodeText(Text, Encoding), false, true)) {
        fs::remove(Temp, Error);
        return false;
    }
    fs::rename(Temp, Filename, Error);
    if (Error) {
        fs::remove(Temp, Error);
        return false;
    }
    // Make the rename itself durable.
    const fs::path Parent = fs::path(Filename).parent_path();
    // Flushing the folder is an extra effort: the new contents are already in place, so failing to
    // open the folder does not turn the save into a failure.
    const int Dir = ::open(Parent.empty() ? "." : Parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Dir >= 0) {
        ::fsync(Dir);
        ::close(Dir);
    }
    return true;
}
