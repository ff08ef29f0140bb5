/*
 * Checks how a player controller keeps its settings in the user ini file and how the host's side
 * of its calls treats values out of range. The settings tests write or read the ini text directly,
 * so both what lands in the file and what is loaded from it are seen. The fixture's PC only
 * records its server calls, so the second group lets a plain AJIPlayerController possess a
 * penguin, whose fields show the effect.
 */
#include "game/arena/JICatalogs.h"
#include "tests/game/client/PlayerControllerTestFixture.h"

using PlayerControllerSettings = FClientFixture;

TEST_F(PlayerControllerSettings, RoundTripKeepsOtherSections) {
    // The seed holds another section, a comment line and a key that PC does not set, so a save
    // that rewrote the file from scratch would lose text that is looked for below.
    ASSERT_TRUE(
        FFileHelper::SaveStringToFile("[/Script/Engine.GameUserSettings]\n"
                                      "ResolutionSizeX=1280\n"
                                      "; keep me\n"
                                      "[JollyIcebound]\n"
                                      "Name=Pingu\n",
                                      *GGameUserSettingsIni));
    PC->DashKey = EKeys::SpaceBar;
    PC->WeaponSetting = 0;
    PC->GlowSetting = 5;
    PC->SaveSettings();

    const FString Text = ReadSettingsFile();
    for (const char* Line :
         {"ResolutionSizeX=1280", "; keep me", "Name=Pingu", "DashKey=SpaceBar", "Weapon=0", "Glow=5"})
        EXPECT_NE(Text.Find(Line), INDEX_NONE) << Line << " missing from:\n" << Text;

    // Without the reset the new controller could be served from the cache that the save filled,
    // and the file itself would go untested.
    GConfig->Reset();
    ARecordingController* Fresh = World->SpawnActor<ARecordingController>();
    Fresh->LoadSettings();
    EXPECT_EQ(Fresh->DashKey, EKeys::SpaceBar);
    EXPECT_EQ(Fresh->WeaponSetting, 0);
    EXPECT_EQ(Fresh->GlowSetting, 5);
    EXPECT_EQ(Fresh->GetShownName(), "Pingu");
}

TEST_F(PlayerControllerSettings, BadSavedValuesAreReplacedOrClamped) {
    // Q gives way to F1, 99 drops to the last catalogue index and -4 rises to 0.
    ASSERT_TRUE(FFileHelper::SaveStringToFile("[JollyIcebound]\nDashKey=Q\nWeapon=99\nGlow=-4\n",
                                              *GGameUserSettingsIni));
    PC->LoadSettings();
    EXPECT_EQ(PC->DashKey, EKeys::F1);
    EXPECT_EQ(PC->WeaponSetting, GetWeaponCatalog().Num() - 1);
    EXPECT_EQ(PC->GlowSetting, 0);
}

TEST_F(PlayerControllerSettings, WeaponCycleSkipsLockedWeaponsAndGlowWraps) {
    // A new player: only the weapons without a condition can be chosen.
    const int32 N = GetWeaponCatalog().Num();
    const int32 Start = PC->WeaponSetting;
    for (int32 I = 0; I < N; ++I) {
        PC->CycleWeapon(1);
        EXPECT_TRUE(IsWeaponUnlocked(PC->WeaponSetting, 0, 0)) << PC->WeaponSetting;
    }
    PC->WeaponSetting = Start;
    PC->GlowSetting = GetGlowCatalog().Num() - 1;
    PC->CycleGlow(1);
    EXPECT_EQ(PC->GlowSetting, 0);
    PC->CycleGlow(-1);
    EXPECT_EQ(PC->GlowSetting, GetGlowCatalog().Num() - 1);
}

// The server side of the calls, as a host runs them for a possessed penguin.
class PlayerControllerServer : public FClientFixture {
protected:
    // The base must run first: it creates World and GM, which both spawns use.
    void SetUp() override {
        FClientFixture::SetUp();
        Host = World->SpawnActor<AJIPlayerController>();
        Penguin = GM->SpawnPenguin("Pingu", false);
        Host->Possess(Penguin);
    }
    AJIPlayerController* Host = nullptr;
    AJIPenguin* Penguin = nullptr;
};

TEST_F(PlayerControllerServer, MoveRefusesDirectionsOutOfRange) {
    for (uint8 Raw : {4, 7, 255}) {
        Host->ServerMove_Implementation(static_cast<EJIDir>(Raw), true);
        EXPECT_FALSE(Penguin->bKeyHeld) << int(Raw);
    }
    Host->ServerMove_Implementation(EJIDir::Left, true);
    EXPECT_TRUE(Penguin->bKeyHeld);
    EXPECT_EQ(Penguin->HeldDir, EJIDir::Left);
    Host->ServerMove_Implementation(EJIDir::Left, false);
    EXPECT_FALSE(Penguin->bKeyHeld);

    // Without a penguin the request does nothing.
    AJIPlayerController* Empty = World->SpawnActor<AJIPlayerController>();
    // Nothing is compared here; the test passes if the call returns.
    Empty->ServerMove_Implementation(EJIDir::Up, true);
}

TEST_F(PlayerControllerServer, LookClampsAndWearsOnlyUnlockedWeapons) {
    const int32 Last = GetWeaponCatalog().Num() - 1;
    // A known starting weapon tells the two outcomes apart: the clamped wish is stored in
    // DesiredWeapon either way, but a locked one leaves this weapon on.
    Penguin->WeaponIndex = 1;
    Host->ServerSetLook_Implementation(99, -3);
    EXPECT_EQ(Penguin->DesiredWeapon, Last);
    EXPECT_EQ(Penguin->WeaponIndex, IsWeaponUnlocked(Last, 0, 0) ? Last : 1);
    EXPECT_EQ(Penguin->GlowIndex, 0);
    Host->ServerSetLook_Implementation(0, 99);
    EXPECT_EQ(Penguin->WeaponIndex, 0);
    EXPECT_EQ(Penguin->GlowIndex, GetGlowCatalog().Num() - 1);
}
