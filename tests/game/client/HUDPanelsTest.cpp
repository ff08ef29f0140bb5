/*
 * Draws whole HUD frames into a recording canvas and checks which texts, colours and hit boxes
 * come out for a given game state. Each test sets fields on the game state, controller or penguin,
 * calls Frame with a chosen time and searches the recording. Times are absolute, so a message's
 * age or a countdown is the difference between Frame's argument and the stored time. A test can
 * draw several frames, each judged by its own recording.
 */
#include "game/arena/JIWorld.h"
#include "tests/game/client/PlayerControllerTestFixture.h"

class HUDPanels : public FHUDFixture {
protected:
    void SetUp() override {
        // The base fixture has to run first, as it provides the Hud changed below.
        FHUDFixture::SetUp();
        // Every world point lands in the middle of the screen, in front of the camera.
        Hud->Projector = [](const FVector&) { return FVector(900, 400, 1); };
    }
    // The clock is set before drawing because the panels work out ages and countdowns from it. At
    // 1080 pixels high the HUD scale is 1.
    void Frame(float Now) {
        World->TimeSeconds = Now;
        StartFrame(1920, 1080);
        Hud->DrawHUD();
    }
    AJIPenguin* Own(const char* Name) {
        AJIPenguin* P = GM->SpawnPenguin(Name, false);
        PC->Possess(P);
        return P;
    }
};

TEST_F(HUDPanels, MessageFeedKeepsTheNewestThreeAndFadesOut) {
    GS->SystemLines.Empty();
    for (int32 I = 0; I < 6; ++I) GS->SystemLines.Add({FString::Printf("line %d", I), 6.f + 0.5f * I});
    Frame(10.f);
    for (int32 I = 0; I < 3; ++I) EXPECT_EQ(Rec.FindText(FString::Printf("line %d", I)), nullptr) << I;
    for (int32 I = 3; I < 6; ++I) EXPECT_NE(Rec.FindText(FString::Printf("line %d", I)), nullptr) << I;

    // Only three lines, so age alone decides: 9 s is gone, 4.5 s is drawn at half opacity and 1 s
    // is the newest.
    GS->SystemLines = {{"old", 1.f}, {"fading", 5.5f}, {"new", 9.f}};
    Frame(10.f);
    EXPECT_EQ(Rec.FindText("old"), nullptr);
    const FCanvasTextCommand* Fading = Rec.FindText("fading");
    ASSERT_NE(Fading, nullptr);
    EXPECT_NEAR(Fading->Color.A, 0.5f, 1e-4);
    // The newest line sits lowest.
    EXPECT_GT(Rec.FindText("new")->TopLeft.Y, Fading->TopLeft.Y);
}

TEST_F(HUDPanels, ClockCutsSecondsAndCannonLineTurnsOrange) {
    GS->Phase = EJIPhase::Playing;
    GS->MapIndex = 1;
    struct FCase {
        float Left;
        const char* Clock;
    };
    // Fractions are cut, so 299.9 s reads 4:59 rather than 5:00, and a phase end already passed is
    // held at 0:00.
    for (const FCase& C : {FCase{300.f, "5:00"}, FCase{299.9f, "4:59"}, FCase{-3.f, "0:00"}}) {
        GS->PhaseEnd = 100.f + C.Left;
        // 2.5 s ahead of the frame, shown as 3: unlike the clock, this countdown does not cut the
        // fraction.
        GS->NextCannonAt = 102.5f;
        Frame(100.f);
        EXPECT_NE(Rec.FindText(C.Clock), nullptr) << C.Clock;
    }
    const FCanvasTextCommand* Cannon = Rec.FindText("Cannons fire in 3");
    ASSERT_NE(Cannon, nullptr);
    EXPECT_NEAR(Cannon->Color.G, 0.5f, 1e-4);
}

TEST_F(HUDPanels, RankingsNearTheBoardWithPercentsAndTheOwnRow) {
    AJIPenguin* P = Own("Pingu");
    const FIntPoint Board = GS->World->RankBoardTile;
    // The numbers are wins and games: 1 of 3 gives 33% and 2 of 3 gives 67%, so percents are
    // rounded. No games gives 0% instead of a division by zero. The lower-case "pingu" must still
    // be found as the player's own row.
    GS->Rankings = {{"Ada", 7, 10}, {"pingu", 1, 3}, {"Bo", 2, 3}, {"Cy", 0, 0}};

    P->Tile = Board + FIntPoint(2, 1);
    Frame(1.f);
    ASSERT_NE(Rec.FindText("RANKINGS"), nullptr);
    for (const char* Pct : {"70%", "33%", "67%", "0%"}) EXPECT_NE(Rec.FindText(Pct), nullptr) << Pct;
    EXPECT_NE(Rec.FindText("pingu")->Color, Rec.FindText("Ada")->Color);

    // Four tiles away is too far, while the offset (2, 1) was near enough.
    P->Tile = Board + FIntPoint(4, 0);
    Frame(1.f);
    EXPECT_EQ(Rec.FindText("RANKINGS"), nullptr);
    // Back on the board's own tile, so the open menu is the one reason left to hide the panel.
    P->Tile = Board;
    PC->bMenuOpen = true;
    Frame(1.f);
    EXPECT_EQ(Rec.FindText("RANKINGS"), nullptr);
}

TEST_F(HUDPanels, SpeechBubbleLastsByLengthThenTheNameReturns) {
    AJIPenguin* P = Own("Pingu");
    P->SpeechText = FString(40, 'a');  // 4 + 0.05 * 40 = 6 s
    // Spoken at time 0, so the frame time is the bubble's age; 5.9 and 6.1 lie on either side of
    // its end.
    P->SpeechAt = 0.f;
    Frame(5.9f);
    EXPECT_NE(Rec.FindText(P->SpeechText), nullptr);
    Frame(6.1f);
    EXPECT_EQ(Rec.FindText(P->SpeechText), nullptr);
    EXPECT_NE(Rec.FindText("Pingu"), nullptr);
}

TEST_F(HUDPanels, SettingsPanelRowsAndButton) {
    Frame(1.f);
    // A copy, because the next frame registers its hit boxes anew; the size is compared with the
    // open button later.
    const FHUDHitBox Closed = Hud->GetHitBoxes().GetBoxes()[0];
    EXPECT_EQ(Closed.Name, FName("settings"));
    EXPECT_EQ(Hud->GetHitBoxes().Num(), 1);

    PC->bMenuOpen = true;
    GS->BotTarget = 4;
    GS->BotLevel = 2;
    Frame(1.f);
    TArray<FName> Names;
    // The comparison includes the order in which the boxes are registered, with the button first
    // and the rows after it.
    for (const FHUDHitBox& B : Hud->GetHitBoxes().GetBoxes()) Names.Add(B.Name);
    EXPECT_EQ(Names, (TArray<FName>{FName("settings"), FName("name"), FName("weapon"), FName("glow"),
                                    FName("dash"), FName("bots"), FName("botlevel")}));
    EXPECT_EQ(Hud->GetHitBoxes().GetBoxes()[0].Size, Closed.Size);
    EXPECT_NE(Rec.FindText("< 4 >"), nullptr);
    EXPECT_NE(Rec.FindText("< Hard >"), nullptr);
    EXPECT_NE(Rec.FindText("< F1 >"), nullptr);
    // The open button is light with dark text.
    EXPECT_LT(Rec.FindText("SETTINGS  (Tab / Esc)")->Color.R, 0.1f);
}

TEST_F(HUDPanels, WaitingForTheServerShowsOnlyMenusAndTheConnectionScreen) {
    // An online game instance and no possessed penguin together make up the waiting state.
    UJIGameInstance* GI = NewObject<UJIGameInstance>();
    World->SetGameInstance(GI);
    GI->bOnline = true;
    GI->StatusText = "Connecting to the server...";
    // Starts above zero to show that the frame resets the offset when the bottom panel is not
    // drawn.
    PC->ViewOffsetY = 0.5f;
    Frame(1.f);
    EXPECT_FLOAT_EQ(Hud->BottomPanelHeight, 0.f);
    EXPECT_FLOAT_EQ(PC->ViewOffsetY, 0.f);
    EXPECT_EQ(Rec.FindText("Press Enter to chat"), nullptr);
    EXPECT_NE(Rec.FindText("SETTINGS  (Tab / Esc)"), nullptr);
    EXPECT_NE(Rec.FindText("Connecting to the server..."), nullptr);

    // Once a penguin is possessed the game panels come back and the connection screen goes.
    Own("Pingu");
    Frame(1.f);
    EXPECT_FLOAT_EQ(Hud->BottomPanelHeight, 286.f);
    EXPECT_EQ(Rec.FindText("Connecting to the server..."), nullptr);
    World->SetGameInstance(nullptr);
}
