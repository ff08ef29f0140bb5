#include <gtest/gtest.h>

#include "engine/core/String.h"

TEST(FString, CountsAndCutsWholeCodePoints) {
    const FString Name("P\xC3\xA9nguin\xE2\x9D\x84");  // "Pénguin❄"
    EXPECT_EQ(Name.CharLen(), 8);
    EXPECT_EQ(Name.LeftChars(2), FString("P\xC3\xA9"));
    EXPECT_EQ(Name.LeftChars(100), Name);
    // A truncated sequence at the end counts as single bytes and is never over-read.
    const FString Broken("ab\xE2\x9D");
    EXPECT_EQ(Broken.CharLen(), 4);
}

TEST(FString, CaseRules) {
    const FString S("DESKTOP-12");
    EXPECT_TRUE(S.StartsWith("desktop-", ESearchCase::IgnoreCase));
    EXPECT_FALSE(S.StartsWith("desktop-"));
    EXPECT_TRUE(FName("Frozen") == FName("FROZEN"));
    EXPECT_EQ(FString::Printf("%s=%d", *S, 7), FString("DESKTOP-12=7"));
    EXPECT_EQ(FString("a\tb\t\tc").ParseIntoArray("\t", false).Num(), 4);
}

TEST(FName, HashIsTheLowerCaseTextsAtAnyLength) {
    // Names equal without regard to case hash alike, and as their lower-case text always did, so
    // maps keyed by name keep their order.
    for (const FString& Text : {FString("Opacity"), FString("COLOR"), FString(""), FString(63, 'Q'),
                                FString(64, 'Q'), FString(65, 'Q'), FString(200, 'z')}) {
        EXPECT_EQ(std::hash<FName>()(FName(Text)), std::hash<std::string>()(Text.ToLower())) << Text.size();
        EXPECT_EQ(std::hash<FName>()(FName(Text)), std::hash<FName>()(FName(Text.ToUpper())));
    }
}

TEST(FCString, NumbersReadLikeAtoi) {
    struct FCase {
        const char* Text;
        int32 Expected;
    } Cases[] = {{"12", 12},
                 {"  -7x", -7},
                 {"+3", 3},
                 {"abc", 0},
                 {"", 0},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN}};
    for (const FCase& C : Cases) EXPECT_EQ(FCString::Atoi(C.Text), C.Expected) << C.Text;
    EXPECT_EQ(FCString::Atoi(nullptr), 0);
    EXPECT_FLOAT_EQ(FCString::Atof("2.5e1s"), 25.f);
}
