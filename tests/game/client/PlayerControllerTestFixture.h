// A host world with the game mode and a local player controller (and its HUD on a recording canvas) whose
// server calls are recorded, and a user-settings file of its own in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/ConfigCache.h"
#include "engine/core/FileHelper.h"
#include "engine/render/Canvas.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/client/JIHUD.h"
#include "game/client/JIPlayerController.h"
#include "game/match/JIGameMode.h"

// Records the requests that would reach the host instead of carrying them out.
class ARecordingController : public AJIPlayerController {
    DECLARE_CLASS(ARecordingController, AJIPlayerController)
public:
    struct FMove {
        EJIDir Dir;
        bool bPressed;
        bool operator==(const FMove& O) const { return Dir == O.Dir && bPressed == O.bPressed; }
    };
    TArray<FMove> Moves;
    TArray<FString> Said;
    TArray<FString> Names;
    TArray<FIntPoint> Bots;  // (count, level)
    int32 Bombs = 0;
    int32 Dashes = 0;

    void ServerMove_Implementation(EJIDir Dir, bool bPressed) override { Moves.Add({Dir, bPressed}); }
    void ServerSay_Implementation(const FString& Text) override { Said.Add(Text); }
    void ServerSetName_Implementation(const FString& Name) override { Names.Add(Name); }
    void ServerSetBots_Implementation(int32 Count, int32 Level) override { Bots.Add({Count, Level}); }
    void ServerBomb_Implementation() override { ++Bombs; }
    void ServerDash_Implementation() override { ++Dashes; }
};

class FClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("jiclient_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
        SavedIni = GGameUserSettingsIni;
        GGameUserSettingsIni = FString((Dir / "GameUserSettings.ini").string());
        GConfig->Reset();

        World = NewObject<UWorld>();
        GM = World->SpawnActor<AJIGameMode>();
        World->SetAuthGameMode(GM);
        GS = GM->GetJIGameState();
        ASSERT_NE(GS, nullptr);
        World->BeginPlay();
        PC = World->SpawnActor<ARecordingController>();
        PC->SetAsLocalPlayerController();
    }
    void TearDown() override {
        World->CleanupWorld(EEndPlayReason::Quit);
        GConfig->Reset();
        GGameUserSettingsIni = SavedIni;
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }

    void Press(const FKey& Key) { PC->InputKey(Key, IE_Pressed); }
    void Release(const FKey& Key) { PC->InputKey(Key, IE_Released); }
    void Tap(const FKey& Key) {
        Press(Key);
        Release(Key);
    }
    void TypeKeys(std::initializer_list<const FKey*> Keys) {
        for (const FKey* K : Keys) Tap(*K);
    }
    FString ReadSettingsFile() const {
        FString Text;
        FFileHelper::LoadFileToString(Text, *GGameUserSettingsIni);
        return Text;
    }

    std::filesystem::path Dir;
    FString SavedIni;
    UWorld* World = nullptr;
    AJIGameMode* GM = nullptr;
    AJIGameState* GS = nullptr;
    ARecordingController* PC = nullptr;
};

// The HUD of the fixture's controller drawing on a recording canvas, measured by the fixed font
// measure (a character is Size/2 wide, a line 5/4 Size high).
class FHUDFixture : public FClientFixture {
protected:
    void SetUp() override {
        FClientFixture::SetUp();
        FEngineFontServices::Get().SetFontMeasure(&Measure);
        Hud = World->SpawnActor<AJIHUD>();
        Hud->PlayerOwner = PC;
        Hud->Canvas = &Canvas;
        StartFrame(1920, 1080);
    }
    void TearDown() override {
        FEngineFontServices::Get().SetFontMeasure(nullptr);
        FClientFixture::TearDown();
    }
    void StartFrame(int32 W, int32 H) {
        Rec.Reset();
        Canvas.Init(W, H, FSceneViewInfo(), &Rec);
    }

    FFixedFontMeasure Measure;
    FRecordingCanvas Rec;
    UCanvas Canvas;
    AJIHUD* Hud = nullptr;
};
