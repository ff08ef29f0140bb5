/*
 * Checks ini text from parsing and editing up to the cache that keeps the user's settings on disk.
 * FConfigFile works on text alone: ParseText fills it, SetValue edits it and ToText writes it
 * back. The cache test sets the command line first, then initializes the config system, and only
 * then uses GConfig and GGameUserSettingsIni, because the path follows from -userdir.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ConfigCache.h"
#include "engine/core/FileHelper.h"
#include "engine/core/Paths.h"

TEST(FConfigFile, RoundTripKeepsOtherSectionsKeysAndComments) {
    const FString Original =
        "; written by the game\r\n"
        "[ScalabilityGroups]\r\n"
        "sg.ResolutionQuality=100\r\n"
        "\r\n"
        "[JollyIcebound]\r\n"
        "Name=Snowy\r\n"
        "Weapon=2\r\n"
        "\r\n"
        "[/Script/Engine.GameUserSettings]\r\n"
        "bUseVSync=False\r\n";
    FConfigFile File;
    File.ParseText(Original);
    ASSERT_NE(File.Find("jollyicebound", "name"), nullptr) << "sections and keys ignore case";
    EXPECT_EQ(*File.Find("JollyIcebound", "Name"), "Snowy");

    // An existing key changes in place. A new key goes after the last key of its section, ahead of
    // the blank line, and a new section goes to the end of the text. The line ends were \r\n on
    // input and come out as \n.
    File.SetValue("JollyIcebound", "Name", "Frosty");
    File.SetValue("JollyIcebound", "Glow", "3");
    File.SetValue("NewSection", "Key", "Value");
    EXPECT_TRUE(File.bDirty);
    EXPECT_EQ(File.ToText(),
              "; written by the game\n"
              "[ScalabilityGroups]\n"
              "sg.ResolutionQuality=100\n"
              "\n"
              "[JollyIcebound]\n"
              "Name=Frosty\n"
              "Weapon=2\n"
              "Glow=3\n"
              "\n"
              "[/Script/Engine.GameUserSettings]\n"
              "bUseVSync=False\n"
              "[NewSection]\n"
              "Key=Value\n");
}

TEST(FConfigFile, ValuesCannotInjectLines) {
    FConfigFile File;
    // Written as it is, this value would end its line and start a section of its own. It has to be
    // stored in a form that keeps it on one line and reads back unchanged.
    const FString Hostile = "x\n[Evil]\nName=owned";
    File.SetValue("JollyIcebound", "Name", Hostile);
    File.SetValue("JollyIcebound", "Padded", "  two  ");
    File.SetValue("JollyIcebound", "Quote", "say \"hi\" \\o/");
    // Names are treated differently from values: characters that would break the syntax are
    // dropped. The section loses ] and the line break and becomes BadSection; the key loses = and
    // the line break and becomes BadKey.
    File.SetValue("Bad]\nSection", "Bad=\nKey", "v");

    FConfigFile Back;
    Back.ParseText(File.ToText());
    EXPECT_FALSE(Back.HasSection("Evil"));
    EXPECT_EQ(*Back.Find("JollyIcebound", "Name"), Hostile);
    EXPECT_EQ(*Back.Find("JollyIcebound", "Padded"), "  two  ");
    EXPECT_EQ(*Back.Find("JollyIcebound", "Quote"), "say \"hi\" \\o/");
    ASSERT_NE(Back.Find("BadSection", "BadKey"), nullptr);
    EXPECT_EQ(Back.GetSectionNames(), (TArray<FString>{"JollyIcebound", "BadSection"}));
}

TEST(FConfigCacheIni, UserSettingsLiveUnderTheUserFolderAndFlush) {
    FTempDir Dir;
    FCommandLine::Set("-userdir=\"" + Dir.Path + "\"");
    FConfigCacheIni::InitializeConfigSystem();
    EXPECT_EQ(GGameUserSettingsIni, Dir.Path + "/Saved/Config/GameUserSettings.ini");

    // The file is written after the config system was initialized and its keys are still found
    // below, so the cache must not settle on an empty file at startup.
    ASSERT_TRUE(FFileHelper::SaveStringToFile("[Other]\nKeep=1\n[JollyIcebound]\nDashKey=F1\n", *GGameUserSettingsIni));
    FString Value;
    EXPECT_FALSE(GConfig->GetString("JollyIcebound", "Name", Value, GGameUserSettingsIni));
    EXPECT_TRUE(GConfig->GetString("JollyIcebound", "DashKey", Value, GGameUserSettingsIni));
    EXPECT_EQ(Value, "F1");

    GConfig->SetString("JollyIcebound", "Name", "Snowy", GGameUserSettingsIni);
    GConfig->SetInt("JollyIcebound", "Weapon", 4, GGameUserSettingsIni);
    GConfig->SetBool("JollyIcebound", "bFlag", true, GGameUserSettingsIni);
    // Flush writes the changes to disk. The expected text shows that the untouched section
    // survives, that new keys follow DashKey in the order they were set, and that a bool is
    // written as True.
    GConfig->Flush(true, GGameUserSettingsIni);

    FString Written;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Written, *GGameUserSettingsIni));
    EXPECT_EQ(Written, "[Other]\nKeep=1\n[JollyIcebound]\nDashKey=F1\nName=Snowy\nWeapon=4\nbFlag=True\n");

    int32 Weapon = 0;
    bool bFlag = false;
    float AsFloat = 0;
    EXPECT_TRUE(GConfig->GetInt("JollyIcebound", "Weapon", Weapon, GGameUserSettingsIni));
    EXPECT_TRUE(GConfig->GetBool("JollyIcebound", "bFlag", bFlag, GGameUserSettingsIni));
    EXPECT_TRUE(GConfig->GetFloat("JollyIcebound", "Weapon", AsFloat, GGameUserSettingsIni));
    EXPECT_EQ(Weapon, 4);
    EXPECT_TRUE(bFlag);
    EXPECT_FLOAT_EQ(AsFloat, 4.f);
    // A value that is no number leaves the caller's default.
    GConfig->SetString("JollyIcebound", "Weapon", "lots", GGameUserSettingsIni);
    EXPECT_FALSE(GConfig->GetInt("JollyIcebound", "Weapon", Weapon, GGameUserSettingsIni));
    EXPECT_FALSE(GConfig->GetFloat("JollyIcebound", "Weapon", AsFloat, GGameUserSettingsIni));
    EXPECT_EQ(Weapon, 4);
    EXPECT_FLOAT_EQ(AsFloat, 4.f);
    // The command line and the config paths are shared by the whole process, so they are set back
    // here to keep later tests out of this test's folder.
    FCommandLine::Set("");
    FConfigCacheIni::InitializeConfigSystem();
}
