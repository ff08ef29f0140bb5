/*
 * Feeds key events to a player controller that records what it would send to the server, and
 * checks those records together with the text boxes and the saved settings. An open name or chat
 * box takes the keys first; otherwise they walk, dash, drop bombs or change the bots. Each test
 * works through one controller step by step, so later checks build on the boxes, settings and
 * counters left by earlier ones.
 */
#include "tests/game/client/PlayerControllerTestFixture.h"

namespace {
using FMove = ARecordingController::FMove;

// Down is the default, so the switch returns a key for any value. The references are to the
// engine's own key objects and stay valid.
const FKey& ArrowOf(EJIDir Dir) {
    switch (Dir) {
        case EJIDir::Left:
            return EKeys::Left;
        case EJIDir::Up:
            return EKeys::Up;
        case EJIDir::Right:
            return EKeys::Right;
        default:
            return EKeys::Down;
    }
}
}  // namespace

using PlayerControllerInput = FClientFixture;

TEST_F(PlayerControllerInput, HeldDirectionStack) {
    struct FStep {
        EJIDir Dir;
        EInputEvent Event;
    };
    struct FCase {
        const char* What;
        std::vector<FStep> Steps;
        // Oldest first; the last entry is the direction being walked.
        TArray<EJIDir> Held;
        TArray<FMove> Sent;
    };
    const EJIDir L = EJIDir::Left, U = EJIDir::Up, R = EJIDir::Right, D = EJIDir::Down;
    // Letting go sends the direction that is now on top: after Left, Up and the release of Up, the
    // stack is {Left} and {Left, true} goes out again. With an empty stack the release is sent as
    // {Down, false}, whichever key it was.
    const FCase Cases[] = {
        {"releasing the newest walks the older one again",
         {{L, IE_Pressed}, {U, IE_Pressed}, {U, IE_Released}},
         {L},
         {{L, true}, {U, true}, {L, true}}},
        {"pressing a held key again moves it to the top without a copy",
         {{L, IE_Pressed}, {U, IE_Pressed}, {L, IE_Pressed}},
         {U, L},
         {{L, true}, {U, true}, {L, true}}},
        {"a key repeat neither adds nor sends",
         {{L, IE_Pressed}, {L, IE_Repeat}, {U, IE_Repeat}},
         {L},
         {{L, true}}},
        {"releasing the last key sends a release",
         {{R, IE_Pressed}, {R, IE_Released}},
         {},
         {{R, true}, {D, false}}},
        {"releasing an older key keeps the newest",
         {{D, IE_Pressed}, {R, IE_Pressed}, {D, IE_Released}},
         {R},
         {{D, true}, {R, true}, {R, true}}},
    };
    for (const FCase& C : Cases) {
        // The controller is shared by the cases, and a direction left over from one would change
        // what the next one sends.
        PC->HeldDirs.Empty();
        PC->Moves.Empty();
        for (const FStep& S : C.Steps) PC->InputKey(ArrowOf(S.Dir), S.Event);
        EXPECT_EQ(PC->HeldDirs, C.Held) << C.What;
        EXPECT_EQ(PC->Moves, C.Sent) << C.What;
    }
}

TEST_F(PlayerControllerInput, NameBoxTypesCleansAndSaves) {
    PC->OpenNameEntry(true);
    TypeKeys({&EKeys::A, &EKeys::B, &EKeys::SpaceBar, &EKeys::C});
    Press(EKeys::LeftShift);
    Tap(EKeys::One);
    Release(EKeys::LeftShift);
    EXPECT_EQ(PC->NameBuffer, "ab c!");
    Tap(EKeys::Enter);
    EXPECT_FALSE(PC->bNameEntry);
    FString Saved;
    GConfig->GetString("JollyIcebound", "Name", Saved, GGameUserSettingsIni);
    // Cleaning happens on Enter, not while typing: "ab c!" becomes "ab_c", the space turning into
    // an underscore and the '!' being dropped.
    EXPECT_EQ(Saved, "ab_c");
    // Checks the file as well, since the value above could come from memory alone.
    EXPECT_NE(ReadSettingsFile().Find("Name=ab_c"), INDEX_NONE);
    // No penguin yet: the name is only kept locally.
    EXPECT_TRUE(PC->Names.IsEmpty());

    // One letter and a '!' clean to one character: the box stays open with the error.
    PC->OpenNameEntry(true);
    EXPECT_EQ(PC->NameBuffer, "ab_c");
    // The box opens with the saved name in it, which would make the input long enough, so it is
    // emptied before "x!" is typed.
    PC->NameBuffer.Empty();
    Tap(EKeys::X);
    Press(EKeys::RightShift);
    Tap(EKeys::One);
    Release(EKeys::RightShift);
    Tap(EKeys::Enter);
    EXPECT_TRUE(PC->bNameEntry);
    EXPECT_EQ(PC->NameError, "At least 2 letters or numbers");

    // A required box ignores Escape; an optional one closes and keeps the old name.
    Tap(EKeys::Escape);
    EXPECT_TRUE(PC->bNameEntry);
    // Opens the same box as optional. The typed z is thrown away by Escape, so the saved name
    // below is unchanged.
    PC->OpenNameEntry(false);
    Tap(EKeys::Z);
    Tap(EKeys::Escape);
    EXPECT_FALSE(PC->bNameEntry);
    GConfig->GetString("JollyIcebound", "Name", Saved, GGameUserSettingsIni);
    EXPECT_EQ(Saved, "ab_c");
}

TEST_F(PlayerControllerInput, TypingLimitsAndCharacters) {
    PC->OpenNameEntry(false);
    PC->NameBuffer.Empty();
    // One more than the limit of 16; the last tap must be ignored and not push out an earlier
    // letter.
    for (int32 I = 0; I < 17; ++I) Tap(EKeys::Q);
    EXPECT_EQ(PC->NameBuffer.CharLen(), 16);
    Tap(EKeys::BackSpace);
    EXPECT_EQ(PC->NameBuffer.CharLen(), 15);
    // A held key types again.
    PC->InputKey(EKeys::Q, IE_Repeat);
    EXPECT_EQ(PC->NameBuffer.CharLen(), 16);
    Tap(EKeys::Escape);

    struct FCase {
        const FKey* Key;
        bool bShift;
        uint16 Char;
    };
    // A Char of 0 means that the key types nothing, as for Enter and F1. Shift changes letters,
    // digits and signs but leaves the space a space.
    const FCase Cases[] = {
        {&EKeys::A, false, 'a'},     {&EKeys::A, true, 'A'},          {&EKeys::One, false, '1'},
        {&EKeys::One, true, '!'},    {&EKeys::Zero, true, ')'},       {&EKeys::Nine, true, '('},
        {&EKeys::Hyphen, true, '_'}, {&EKeys::Apostrophe, true, '"'}, {&EKeys::Slash, true, '?'},
        {&EKeys::Tilde, true, '~'},  {&EKeys::SpaceBar, true, ' '},   {&EKeys::Enter, false, 0},
        {&EKeys::F1, false, 0},
    };
    for (const FCase& C : Cases) {
        PC->bShiftHeld = C.bShift;
        EXPECT_EQ(PC->CharForKey(*C.Key), C.Char) << C.Key->ToString() << (C.bShift ? " with Shift" : "");
    }
}

TEST_F(PlayerControllerInput, ChatLineLimitNameCommandAndRelease) {
    // Walking, then Enter: the chat line opens and the penguin is told to stop.
    Press(EKeys::Left);
    Tap(EKeys::Enter);
    EXPECT_TRUE(PC->bChatOpen);
    EXPECT_TRUE(PC->HeldDirs.IsEmpty());
    ASSERT_FALSE(PC->Moves.IsEmpty());
    // Opening the chat empties HeldDirs and sends the release itself, because the later release of
    // the arrow key would come too late to stop the walk.
    EXPECT_EQ(PC->Moves.Last(), (FMove{EJIDir::Down, false}));

    // One tap above the limit of 120. W only types here, as the chat line takes the keys.
    for (int32 I = 0; I < 121; ++I) Tap(EKeys::W);
    EXPECT_EQ(PC->ChatBuffer.CharLen(), 120);
    Tap(EKeys::Escape);
    EXPECT_FALSE(PC->bChatOpen);
    EXPECT_TRUE(PC->Said.IsEmpty());

    Tap(EKeys::Enter);
    // The command is recognised in capitals too. The line is still sent as typed, while the name
    // saved locally is cleaned to "Big_Bob".
    PC->ChatBuffer = "/NAME Big Bob!";
    Tap(EKeys::Enter);
    EXPECT_FALSE(PC->bChatOpen);
    EXPECT_EQ(PC->Said, (TArray<FString>{"/NAME Big Bob!"}));
    FString Saved;
    GConfig->GetString("JollyIcebound", "Name", Saved, GGameUserSettingsIni);
    EXPECT_EQ(Saved, "Big_Bob");
}

TEST_F(PlayerControllerInput, DashKeyCyclesAndBombsOnlyInBombBayMatches) {
    Tap(EKeys::F2);
    EXPECT_EQ(PC->DashKey, EKeys::LeftMouseButton);
    // Set by hand to reach the end of the cycle, from which F2 goes back to F1.
    PC->DashKey = EKeys::LeftShift;
    Tap(EKeys::F2);
    EXPECT_EQ(PC->DashKey, EKeys::F1);

    AJIPenguin* P = GM->SpawnPenguin("Pingu", false);
    PC->Possess(P);
    Tap(EKeys::F1);
    EXPECT_EQ(PC->Dashes, 1);
    EXPECT_EQ(PC->Bombs, 0);

    // With these three values set, the dash key drops a bomb instead of dashing and the space bar
    // drops one too: two bombs, and still one dash.
    P->bInMatch = true;
    GS->MapIndex = 3;
    GS->Phase = EJIPhase::Playing;
    Tap(EKeys::F1);
    Tap(EKeys::SpaceBar);
    EXPECT_EQ(PC->Bombs, 2);
    EXPECT_EQ(PC->Dashes, 1);

    // A mouse dash key does not dash while the settings panel is open: the click is the HUD's.
    GS->MapIndex = 0;
    PC->DashKey = EKeys::LeftMouseButton;
    PC->bMenuOpen = true;
    Tap(EKeys::LeftMouseButton);
    EXPECT_EQ(PC->Dashes, 1);
    PC->bMenuOpen = false;
    Tap(EKeys::LeftMouseButton);
    EXPECT_EQ(PC->Dashes, 2);
}

TEST_F(PlayerControllerInput, BotKeysWrap) {
    GS->BotTarget = 10;
    GS->BotLevel = 2;
    Tap(EKeys::B);
    Tap(EKeys::N);
    // Each key sends both values: B wraps the target from 10 to 0 and keeps level 2, N wraps the
    // level from 2 to 0. The second pair still has 10, because the recorded call does not change
    // the game state.
    EXPECT_EQ(PC->Bots, (TArray<FIntPoint>{{0, 2}, {10, 0}}));
}

TEST_F(PlayerControllerInput, UStartsTheUpdaterOnlyOnceOutdated) {
    UJIGameInstance* GI = NewObject<UJIGameInstance>();
    World->SetGameInstance(GI);
    PC->OpenNameEntry(false);
    PC->NameBuffer.Empty();
    Tap(EKeys::U);
    EXPECT_EQ(PC->NameBuffer, "u");

    // Outdated (with an update already running, so nothing is started here): U is no longer typed.
    GI->bOutdated = true;
    GI->bUpdating = true;
    // Pressed while the name box is open: the key must count as handled and yet leave the text
    // alone.
    EXPECT_TRUE(PC->InputKey(EKeys::U, IE_Pressed));
    EXPECT_EQ(PC->NameBuffer, "u");
    // Unlinks the game instance made here, so the fixture's world does not keep it into the
    // teardown.
    World->SetGameInstance(nullptr);
}
