// Strings of the platform layer.
//
// FString is a std::string holding UTF-8. Byte-based members (Len, Left, Mid) count bytes; the
// Char-named members (CharLen, LeftChars) count whole code points, for limits that players see.
// `*Str` yields a C string for printf-style formatting. FName is a case-insensitive name.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "engine/core/Containers.h"

#if defined(__GNUC__)
#define ICEBOUND_PRINTF(FmtIndex, FirstArg) __attribute__((format(printf, FmtIndex, FirstArg)))
#else
#define ICEBOUND_PRINTF(FmtIndex, FirstArg)
#endif

enum class ESearchCase { CaseSensitive, IgnoreCase };

class FString : public std::string {
public:
    using std::string::string;
    FString() = default;
    FString(const std::string& S) : std::string(S) {}
    FString(std::string&& S) : std::string(std::move(S)) {}
    FString(std::string_view S) : std::string(S) {}

    static FString Printf(const char* Fmt, ...) ICEBOUND_PRINTF(1, 2);
    static FString VPrintf(const char* Fmt, va_list Args);
    static FString FromInt(int64 Value) { return FString(std::to_string(Value)); }
    static FString Join(const TArray<FString>& Parts, const char* Separator);

    const char* operator*() const { return c_str(); }

    int32 Len() const { return static_cast<int32>(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }

    bool Equals(std::string_view Other, ESearchCase Case = ESearchCase::CaseSensitive) const;
    bool StartsWith(std::string_view Prefix, ESearchCase Case = ESearchCase::CaseSensitive) const;
    bool EndsWith(std::string_view Suffix, ESearchCase Case = ESearchCase::CaseSensitive) const;
    bool Contains(std::string_view Sub, ESearchCase Case = ESearchCase::CaseSensitive) const;
    // Byte index of the first match, or INDEX_NONE.
    int32 Find(std::string_view Sub, ESearchCase Case = ESearchCase::CaseSensitive, int32 From = 0) const;

    FString ToLower() const;  // ASCII letters only
    FString ToUpper() const;
    FString Left(int32 Count) const;
    FString Right(int32 Count) const;
    FString Mid(int32 Start, int32 Count = 0x7fffffff) const;
    FString LeftChop(int32 Count) const { return Left(Len() - Count); }
    FString RightChop(int32 Count) const { return Mid(Count); }
    FString TrimStartAndEnd() const;
    FString Replace(std::string_view From, std::string_view To) const;
    // Splits on every occurrence of Delim; empty pieces are kept unless bCullEmpty.
    TArray<FString> ParseIntoArray(std::string_view Delim, bool bCullEmpty = true) const;

    // Code points of the UTF-8 text (a malformed byte counts as one).
    int32 CharLen() const;
    // The first Count code points, never cutting one in half.
    FString LeftChars(int32 Count) const;
};

FString operator+(const FString& A, const FString& B);
FString operator+(const FString& A, const char* B);
FString operator+(const char* A, const FString& B);

template <>
struct std::hash<FString> {
    size_t operator()(const FString& S) const noexcept { return std::hash<std::string>()(S); }
};

// A name compared without regard to ASCII case.
class FName {
public:
    FName() = default;
    FName(const char* Text) : Text(Text) {}
    FName(FString InText) : Text(std::move(InText)) {}

    const FString& ToString() const { return Text; }
    const char* operator*() const { return Text.c_str(); }
    bool IsNone() const { return Text.empty(); }
    // <0, 0 or >0 like strcmp, ignoring ASCII case.
    int32 Compare(const FName& Other) const;
    bool operator==(const FName& Other) const { return Compare(Other) == 0; }
    bool operator<(const FName& Other) const { return Compare(Other) < 0; }

private:
    FString Text;
};

namespace FCString {
// ASCII letters only; every other byte stays as it is.
constexpr char ToLowerAscii(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }
// Case-insensitive ASCII comparison.
int32 Stricmp(std::string_view A, std::string_view B);
// Leading blanks, an optional sign and the leading digits, like atoi: "12abc" is 12, "abc" is 0.
// Numbers beyond the type's range saturate.
int32 Atoi(const char* Text);
int64 Atoi64(const char* Text);
double Atod(const char* Text);
inline float Atof(const char* Text) { return static_cast<float>(Atod(Text)); }
// The same reading, but false (Out untouched) when no number leads: "abc" and "" give false, so a
// setting that does not parse keeps its default. A non-finite double ("inf", "nan") is refused.
bool TryAtoi(const char* Text, int32& Out);
bool TryAtoi64(const char* Text, int64& Out);
bool TryAtod(const char* Text, double& Out);
bool TryAtof(const char* Text, float& Out);  // also false beyond float's range
}  // namespace FCString

template <>
struct std::hash<FName> {
    // The hash of the lower-case text; short names are lowered on the stack, so a lookup allocates nothing.
    size_t operator()(const FName& N) const noexcept {
        const FString& Text = N.ToString();
        char Lower[64];
        if (Text.size() > sizeof(Lower)) return std::hash<std::string>()(Text.ToLower());
        for (size_t I = 0; I < Text.size(); ++I) Lower[I] = FCString::ToLowerAscii(Text[I]);
        return std::hash<std::string_view>()(std::string_view(Lower, Text.size()));
    }
};
