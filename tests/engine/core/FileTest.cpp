/*
 * Checks file operations and text encodings on real files, each test inside its own FTempDir. Text
 * goes out through SaveStringToFile in a chosen encoding and comes back through the loaders, while
 * the raw bytes show what was really written. Move and Copy take the destination first and the
 * source second. The safe save builds on a neighbouring file with .new added to the name.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/core/FileHelper.h"
#include "engine/core/FileManager.h"

namespace {
// A failed load is reported as a test failure with the path, but the caller carries on with
// whatever text came back.
FString Read(const FString& Path) {
    FString Text;
    EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *Path)) << Path;
    return Text;
}
// Gives the file undecoded, so that marks and single-byte characters can be seen. The result of
// the load is not checked here.
TArray<uint8> Bytes(const FString& Path) {
    TArray<uint8> Out;
    FFileHelper::LoadFileToArray(Out, *Path);
    return Out;
}
}  // namespace

TEST(IFileManager, MoveReplacesOnlyWhenAsked) {
    FTempDir Dir;
    IFileManager& FM = IFileManager::Get();
    const FString Old = Dir / "JIRankings.tsv";
    const FString New = Dir / "JIRankings.tsv.new";
    ASSERT_TRUE(FFileHelper::SaveStringToFile("old\n", *Old));
    ASSERT_TRUE(FFileHelper::SaveStringToFile("new\n", *New));

    EXPECT_FALSE(FM.Move(*Old, *New, false));
    EXPECT_EQ(Read(Old), "old\n") << "a refused move leaves both files";
    EXPECT_TRUE(FM.FileExists(*New));

    EXPECT_TRUE(FM.Move(*Old, *New, true));
    EXPECT_EQ(Read(Old), "new\n");
    EXPECT_FALSE(FM.FileExists(*New));

    // Replacing is allowed here, yet the destination must survive when there is no source, so it
    // cannot be deleted before the source is known to exist.
    EXPECT_FALSE(FM.Move(*Old, *(Dir / "missing"), true)) << "moving a missing file fails";
    EXPECT_EQ(Read(Old), "new\n");
    EXPECT_TRUE(FM.Move(*(Dir / "sub/deeper/moved.tsv"), *Old)) << "the destination folder is made";
    EXPECT_TRUE(FM.FileExists(*(Dir / "sub/deeper/moved.tsv")));
}

TEST(IFileManager, SizeCopyDeleteAndFolders) {
    FTempDir Dir;
    IFileManager& FM = IFileManager::Get();
    const FString Script = Dir / "Update.cmd";
    EXPECT_EQ(FM.FileSize(*Script), -1);
    EXPECT_EQ(FM.FileSize(*Dir.Path), -1) << "a folder is not a file";
    ASSERT_TRUE(FFileHelper::SaveStringToFile("12345", *Script));
    EXPECT_EQ(FM.FileSize(*Script), 5);

    const FString Copy = Dir / "_update/updater.cmd";
    // The _update folder does not exist yet; Copy has to make it.
    EXPECT_EQ(FM.Copy(*Copy, *Script), COPY_OK);
    ASSERT_TRUE(FFileHelper::SaveStringToFile("changed", *Script));
    EXPECT_EQ(FM.Copy(*Copy, *Script, false), COPY_Fail) << "no replace without bReplace";
    EXPECT_EQ(Read(Copy), "12345");
    EXPECT_EQ(FM.Copy(*Copy, *Script, true), COPY_OK);
    EXPECT_EQ(Read(Copy), "changed");
    EXPECT_EQ(FM.Copy(*Copy, *(Dir / "nothing")), COPY_Fail);
    // The extension is given without a dot, and the result holds bare file names without their
    // folder.
    EXPECT_EQ(FM.FindFiles(*(Dir / "_update"), "cmd"), TArray<FString>{"updater.cmd"});

    EXPECT_TRUE(FM.Delete(*Copy));
    EXPECT_FALSE(FM.FileExists(*Copy));
    EXPECT_TRUE(FM.Delete(*Copy)) << "a missing file is already deleted";
    // With the second argument true, the file has to exist, so deleting it again now counts as a
    // failure.
    EXPECT_FALSE(FM.Delete(*Copy, true));

    EXPECT_FALSE(FM.MakeDirectory(*(Dir / "a/b/c"), false));
    EXPECT_TRUE(FM.MakeDirectory(*(Dir / "a/b/c"), true));
    EXPECT_TRUE(FM.DirectoryExists(*(Dir / "a/b/c")));
}

TEST(FFileHelper, AppendsUtf8WithoutMarkAndReadsLines) {
    FTempDir Dir;
    const FString Log = Dir / "Logs/JIClient.log";
    const FString Line1 = "[2026-03-02 13:05:09.042 UTC] Caf\xC3\xA9\r\n";
    // Appending to a file that does not exist creates it, along with its Logs folder.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Line1, *Log, EEncodingOptions::ForceUTF8WithoutBOM, nullptr,
                                              FILEWRITE_Append));
    ASSERT_TRUE(FFileHelper::SaveStringToFile("second\r\n", *Log, EEncodingOptions::ForceUTF8WithoutBOM, nullptr,
                                              FILEWRITE_Append));
    const TArray<uint8> Raw = Bytes(Log);
    ASSERT_GE(Raw.Num(), 3);
    EXPECT_NE(Raw[0], 0xEF) << "no byte-order mark";
    // Line1.size() counts bytes, with the accented letter as two, and "second\r\n" adds 8. A mark
    // or a converted line end would change the sum.
    EXPECT_EQ(Raw.Num(), static_cast<int32>(Line1.size() + 8));

    TArray<FString> Lines;
    ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *Log));
    // The line break at the end of the file does not produce an empty third line, and the \r is
    // removed with the \n.
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_EQ(Lines[0], "[2026-03-02 13:05:09.042 UTC] Caf\xC3\xA9");
    EXPECT_EQ(Lines[1], "second");

    // A marked file appended to keeps its one mark at the start.
    const FString Marked = Dir / "marked.txt";
    FFileHelper::SaveStringToFile("a", *Marked, EEncodingOptions::ForceUTF8, nullptr, FILEWRITE_Append);
    FFileHelper::SaveStringToFile("b", *Marked, EEncodingOptions::ForceUTF8, nullptr, FILEWRITE_Append);
    // Three bytes of mark plus "a" and "b" make 5; a second mark would make 8.
    EXPECT_EQ(Bytes(Marked).Num(), 5);
    EXPECT_EQ(Read(Marked), "ab");

    EXPECT_FALSE(FFileHelper::LoadFileToStringArray(Lines, *(Dir / "missing.tsv")));
}

TEST(FFileHelper, EightBitTextAndMarks) {
    FTempDir Dir;
    const FString Path = Dir / "ansi.tsv";
    // Latin-1 characters are written as single bytes; what lies beyond becomes '?'.
    ASSERT_TRUE(FFileHelper::SaveStringToFile("name\tJos\xC3\xA9\t\xE2\x9D\x84\n", *Path, EEncodingOptions::ForceAnsi));
    const TArray<uint8> Raw = Bytes(Path);
    // The accented letter shrinks from two UTF-8 bytes to the single 0xE9, and the three-byte
    // character becomes one question mark, not three.
    EXPECT_EQ(Raw, (TArray<uint8>{'n', 'a', 'm', 'e', '\t', 'J', 'o', 's', 0xE9, '\t', '?', '\n'}));
    // 0xE9 followed by a tab is not valid UTF-8, so the reader has to fall back to 8-bit text.
    EXPECT_EQ(Read(Path), "name\tJos\xC3\xA9\t?\n") << "8-bit text reads back as the same characters";

    const uint8 Utf16[] = {0xFF, 0xFE, 'h', 0, 'i', 0, 0x3D, 0xD8, 0x00, 0xDE};  // "hi" + U+1F600
    // The last four bytes are a surrogate pair, which must be joined into one character before it
    // is written as UTF-8. The mark itself is not part of the text.
    EXPECT_EQ(FFileHelper::DecodeText(Utf16, sizeof(Utf16)), "hi\xF0\x9F\x98\x80");
    const uint8 Utf8Bom[] = {0xEF, 0xBB, 0xBF, 'o', 'k'};
    EXPECT_EQ(FFileHelper::DecodeText(Utf8Bom, sizeof(Utf8Bom)), "ok");
}

TEST(FFileHelper, SafeSaveReplacesWholeFileOrNothing) {
    FTempDir Dir;
    const FString Path = Dir / "JIRankings.tsv";
    ASSERT_TRUE(FFileHelper::SaveStringToFile("old", *Path));
    ASSERT_TRUE(FFileHelper::SaveStringToFileSafely("fresh", *Path, EEncodingOptions::ForceAnsi));
    EXPECT_EQ(Read(Path), "fresh");
    EXPECT_FALSE(IFileManager::Get().FileExists(*(Path + ".new")));

    // When the new file cannot be written (its name is taken by a folder), the old one stays.
    ASSERT_TRUE(IFileManager::Get().MakeDirectory(*(Path + ".new")));
    // The text goes to the .new file first and replaces the old file only after that worked, so a
    // failure at this stage costs nothing.
    EXPECT_FALSE(FFileHelper::SaveStringToFileSafely("lost", *Path));
    EXPECT_EQ(Read(Path), "fresh");
}
