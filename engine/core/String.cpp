/*
 * Builds, searches, slices and converts byte strings, and reads numbers out of C text. Comparisons
 * that ignore case fold ASCII letters byte by byte, in EqualRange or Stricmp, so non-ASCII letters
 * must match exactly. The slicing methods check their counts before calling substr, which throws
 * when the start lies past the end. Integers are read as 64-bit and floats as double first, then
 * narrowed to the smaller type.
 */
#include "engine/core/String.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {
using FCString::ToLowerAscii;
char UpperAscii(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

bool EqualRange(std::string_view A, std::string_view B, ESearchCase Case) {
    if (A.size() != B.size()) return false;
    if (Case == ESearchCase::CaseSensitive) return A == B;
    for (size_t I = 0; I < A.size(); ++I)
        if (ToLowerAscii(A[I]) != ToLowerAscii(B[I])) return false;
    return true;
}

// Length in bytes of the UTF-8 sequence that starts with Lead (1 for a malformed byte).
size_t SequenceLength(unsigned char Lead) {
    if (Lead < 0x80) return 1;
    if ((Lead & 0xE0) == 0xC0) return 2;
    if ((Lead & 0xF0) == 0xE0) return 3;
    if ((Lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Advances over one code point; a truncated or malformed sequence advances one byte.
size_t NextCodePoint(std::string_view S, size_t At) {
    // Needs At < S.size(). The result is at least one byte further on, so loops built on it end. A
    // text ending in E2 82 lacks the third byte of its sequence, so those two bytes are taken as
    // two steps.
    const size_t N = SequenceLength(static_cast<unsigned char>(S[At]));
    if (N == 1 || At + N > S.size()) return At + 1;
    for (size_t I = 1; I < N; ++I)
        if ((static_cast<unsigned char>(S[At + I]) & 0xC0) != 0x80) return At + 1;
    return At + N;
}
}  // namespace

FString FString::VPrintf(const char* Fmt, va_list Args) {
    va_list Copy;
    // vsnprintf consumes the va_list it is given, so the measuring pass uses a copy and leaves
    // Args intact for the second pass.
    va_copy(Copy, Args);
    char Small[256];
    const int Needed = std::vsnprintf(Small, sizeof(Small), Fmt, Copy);
    va_end(Copy);
    if (Needed < 0) return FString();
    // Needed excludes the terminator: 255 characters still fit in Small, while 256 need a heap
    // buffer of 257.
    if (static_cast<size_t>(Needed) < sizeof(Small)) return FString(Small, static_cast<size_t>(Needed));
    std::vector<char> Big(static_cast<size_t>(Needed) + 1);
    std::vsnprintf(Big.data(), Big.size(), Fmt, Args);
    return FString(Big.data(), static_cast<size_t>(Needed));
}

FString FString::Printf(const char* Fmt, ...) {
    va_list Args;
    va_start(Args, Fmt);
    FString Result = VPrintf(Fmt, Args);
    va_end(Args);
    return Result;
}

FString FString::Join(const TArray<FString>& Parts, const char* Separator) {
    FString Out;
    for (int32 I = 0; I < Parts.Num(); ++I) {
        if (I > 0) Out += Separator;
        Out += Parts[I];
    }
    return Out;
}

bool FString::Equals(std::string_view Other, ESearchCase Case) const {
    return EqualRange(*this, Other, Case);
}

bool FString::StartsWith(std::string_view Prefix, ESearchCase Case) const {
    return size() >= Prefix.size() &&
           EqualRange(std::string_view(*this).substr(0, Prefix.size()), Prefix, Case);
}

bool FString::EndsWith(std::string_view Suffix, ESearchCase Case) const {
    return size() >= Suffix.size() &&
           EqualRange(std::string_view(*this).substr(size() - Suffix.size()), Suffix, Case);
}

int32 FString::Find(std::string_view Sub, ESearchCase Case, int32 From) const {
    if (From < 0) From = 0;
    if (Case == ESearchCase::CaseSensitive) {
        const size_t At = find(Sub, static_cast<size_t>(From));
        return At == npos ? INDEX_NONE : static_cast<int32>(At);
    }
    const std::string_view Self(*this);
    // Adding on the left avoids an unsigned wrap when Sub is longer than the text; the loop then
    // does not run and the result is INDEX_NONE. An empty Sub matches at From as long as From is
    // not past the end.
    for (size_t I = static_cast<size_t>(From); I + Sub.size() <= Self.size(); ++I)
        if (EqualRange(Self.substr(I, Sub.size()), Sub, Case)) return static_cast<int32>(I);
    return INDEX_NONE;
}

bool FString::Contains(std::string_view Sub, ESearchCase Case) const { return Find(Sub, Case) != INDEX_NONE; }

FString FString::ToLower() const {
    FString Out(*this);
    for (char& C : Out) C = ToLowerAscii(C);
    return Out;
}

FString FString::ToUpper() const {
    FString Out(*this);
    for (char& C : Out) C = UpperAscii(C);
    return Out;
}

FString FString::Left(int32 Count) const {
    if (Count <= 0) return FString();
    return FString(substr(0, static_cast<size_t>(Count)));
}

FString FString::Right(int32 Count) const {
    if (Count <= 0) return FString();
    // Without this, taking 5 bytes from a 3-byte text would wrap size() - Count, and substr would
    // throw.
    if (Count >= Len()) return *this;
    return FString(substr(size() - static_cast<size_t>(Count)));
}

FString FString::Mid(int32 Start, int32 Count) const {
    // A negative Start uses up part of Count: Mid(-2, 5) becomes the first 3 bytes.
    if (Start < 0) {
        Count += Start;
        Start = 0;
    }
    if (Count <= 0 || Start >= Len()) return FString();
    return FString(substr(static_cast<size_t>(Start), static_cast<size_t>(Count)));
}

FString FString::TrimStartAndEnd() const {
    const char* Space = " \t\r\n\v\f";
    const size_t First = find_first_not_of(Space);
    if (First == npos) return FString();
    const size_t LastPos = find_last_not_of(Space);
    return FString(substr(First, LastPos - First + 1));
}

FString FString::Replace(std::string_view From, std::string_view To) const {
    // An empty From would match at At without moving it, and the loop would not end.
    if (From.empty()) return *this;
    FString Out;
    size_t At = 0;
    while (true) {
        const size_t Hit = find(From, At);
        if (Hit == npos) break;
        Out.append(*this, At, Hit - At);
        Out.append(To);
        // The search resumes in the source after the match, so inserted text is not scanned again:
        // replacing "a" with "aa" in "aba" gives "aabaa".
        At = Hit + From.size();
    }
    Out.append(*this, At, npos);
    return Out;
}

TArray<FString> FString::ParseIntoArray(std::string_view Delim, bool bCullEmpty) const {
    TArray<FString> Out;
    if (Delim.empty()) {
        if (!empty() || !bCullEmpty) Out.Add(*this);
        return Out;
    }
    // "a,,b," split on "," yields "a" and "b" when culling, otherwise "a", "", "b" and "". The
    // piece after the last delimiter is handled before the loop breaks.
    size_t At = 0;
    while (true) {
        const size_t Hit = find(Delim, At);
        const FString Piece(substr(At, Hit == npos ? npos : Hit - At));
        if (!Piece.empty() || !bCullEmpty) Out.Add(Piece);
        if (Hit == npos) break;
        At = Hit + Delim.size();
    }
    return Out;
}

int32 FString::CharLen() const {
    int32 Count = 0;
    for (size_t At = 0; At < size(); At = NextCodePoint(*this, At)) ++Count;
    return Count;
}

FString FString::LeftChars(int32 Count) const {
    size_t At = 0;
    for (int32 I = 0; I < Count && At < size(); ++I) At = NextCodePoint(*this, At);
    return FString(substr(0, At));
}

// Returns FString where the std::string operator would return std::string, so the result keeps the
// FString members.
FString operator+(const FString& A, const FString& B) {
    FString Out(A);
    Out += B;
    return Out;
}

FString operator+(const FString& A, const char* B) {
    FString Out(A);
    Out += B;
    return Out;
}

FString operator+(const char* A, const FString& B) {
    FString Out(A);
    Out += B;
    return Out;
}

int32 FName::Compare(const FName& Other) const { return FCString::Stricmp(Text, Other.Text); }

int32 FCString::Stricmp(std::string_view A, std::string_view B) {
    const size_t N = A.size() < B.size() ? A.size() : B.size();
    for (size_t I = 0; I < N; ++I) {
        // Comparing as unsigned sorts UTF-8 bytes above 0x7F after ASCII even where char is
        // signed. Folding to lower case puts "_" before "A".
        const unsigned char CA = static_cast<unsigned char>(ToLowerAscii(A[I]));
        const unsigned char CB = static_cast<unsigned char>(ToLowerAscii(B[I]));
        if (CA != CB) return CA < CB ? -1 : 1;
    }
    if (A.size() == B.size()) return 0;
    return A.size() < B.size() ? -1 : 1;
}

int64 FCString::Atoi64(const char* Text) {
    if (!Text) return 0;
    const long long V = std::strtoll(Text, nullptr, 10);
    return static_cast<int64>(V);  // strtoll saturates at the int64 limits
}

int32 FCString::Atoi(const char* Text) {
    const int64 V = Atoi64(Text);
    // Clamping before the cast turns "3000000000" into 2147483647 instead of a wrapped value.
    return static_cast<int32>(V < INT32_MIN ? INT32_MIN : V > INT32_MAX ? INT32_MAX : V);
}

double FCString::Atod(const char* Text) { return Text ? std::strtod(Text, nullptr) : 0.0; }

bool FCString::TryAtoi64(const char* Text, int64& Out) {
    if (!Text) return false;
    char* End = nullptr;
    const long long V = std::strtoll(Text, &End, 10);
    // strtoll leaves End at Text when it read no digits, which tells "abc" from a real "0".
    if (End == Text) return false;
    Out = static_cast<int64>(V);
    return true;
}

bool FCString::TryAtoi(const char* Text, int32& Out) {
    int64 V = 0;
    if (!TryAtoi64(Text, V)) return false;
    Out = static_cast<int32>(V < INT32_MIN ? INT32_MIN : V > INT32_MAX ? INT32_MAX : V);
    return true;
}

bool FCString::TryAtod(const char* Text, double& Out) {
    if (!Text) return false;
    char* End = nullptr;
    const double V = std::strtod(Text, &End);
    // Overflow such as "1e999" becomes infinity in strtod and is refused here, along with text
    // that leads with no number.
    if (End == Text || !std::isfinite(V)) return false;
    Out = V;
    return true;
}

bool FCString::TryAtof(const char* Text, float& Out) {
    double V = 0.0;
    // "1e39" is finite as a double but beyond float, so it is rejected before the narrowing cast.
    if (!TryAtod(Text, V) || std::fabs(V) > std::numeric_limits<float>::max()) return false;
    Out = static_cast<float>(V);
    return true;
}
