#include "tests/game/match/BotFixture.h"

namespace {
// Bots in the lobby grid, in the Lobby phase.
class BotLobby : public FBotFixture {
protected:
    void SetUp() override {
        FBotFixture::SetUp();
        ASSERT_EQ(Arena->MapPads.Num(), 5);
        ASSERT_EQ(Arena->RedHatPads.Num(), 6);
    }
    AJIPenguin* Human(const char* Name, FIntPoint Tile) {
        AJIPenguin* P = GM->SpawnPenguin(Name, false);
        P->Teleport(Tile, EJIDir::Up);
        return P;
    }
    AJIPenguin* NewBot(const char* Name) {
        AJIPenguin* B = GM->SpawnBot();
        B->DisplayName = Name;
        return B;
    }
    // The pads of the list on which the bot, standing there with no vote yet, takes it as its vote.
    TArray<int32> PadsItVotesOn(AJIPenguin* B, const TArray<FIntPoint>& Pads, bool bHat) {
        TArray<int32> Out;
        for (int32 I = 0; I < Pads.Num(); ++I) {
            B->Teleport(Pads[I], EJIDir::Up);  // the pad itself casts a vote: take it back
            (bHat ? B->VoteHat : B->VoteMap) = -1;
            B->bKeyHeld = false;
            Think(B, 1.f + I);
            if (!B->bKeyHeld && (bHat ? B->VoteHat : B->VoteMap) >= 0) Out.Add(I);
        }
        return Out;
    }
};

TEST_F(BotLobby, ChoosesTheSideWithFewerPenguinsAndRedOnATie) {
    const struct {
        int32 Red, Blue;
        bool bChosenBlueOffPads;  // one more bot that chose blue and stands off the pads
        EJITeam Want;
    } Cases[] = {{3, 3, false, EJITeam::Red},
                 {3, 2, false, EJITeam::Blue},
                 {2, 3, false, EJITeam::Red},
                 {3, 2, true, EJITeam::Red}};
    for (const auto& C : Cases) {
        ClearPenguins();
        // Hat pads belong to their side as the team pads do.
        for (int32 I = 0; I < C.Red; ++I) Human("R", Arena->RedHatPads[I]);
        for (int32 I = 0; I < C.Blue; ++I) Human("B", Arena->BlueHatPads[I]);
        if (C.bChosenBlueOffPads) {
            AJIPenguin* Other = NewBot("Other[bot]");
            Other->Teleport(Arena->LobbySpawnTiles[0], EJIDir::Up);
            GM->BotTeams.Add(Other, static_cast<uint8>(EJITeam::Blue));
        }
        AJIPenguin* B = NewBot("Tux[bot]");
        Think(B, 1.f);
        EXPECT_EQ(static_cast<EJITeam>(GM->BotTeams.FindRef(B)), C.Want)
            << C.Red << ":" << C.Blue << " " << C.bChosenBlueOffPads;
    }
}

TEST_F(BotLobby, VotesForOneMapAndHatPadByItsNameWhenNoHumanIsThere) {
    AJIPenguin* A = NewBot("Tux[bot]");
    AJIPenguin* Same = NewBot("TUX[BOT]");
    const TArray<int32> MapPick = PadsItVotesOn(A, Arena->MapPads, false);
    ASSERT_EQ(MapPick.Num(), 1) << "one pad is the bot's own";
    EXPECT_EQ(PadsItVotesOn(Same, Arena->MapPads, false), MapPick) << "the name decides, in any case";

    // With its map vote cast it walks to a hat pad of its side.
    A->VoteMap = MapPick[0];
    Same->VoteMap = MapPick[0];
    GM->BotTeams.Add(A, static_cast<uint8>(EJITeam::Red));
    GM->BotTeams.Add(Same, static_cast<uint8>(EJITeam::Red));
    const TArray<int32> HatPick = PadsItVotesOn(A, Arena->RedHatPads, true);
    ASSERT_EQ(HatPick.Num(), 1);
    EXPECT_EQ(PadsItVotesOn(Same, Arena->RedHatPads, true), HatPick);
}

TEST_F(BotLobby, WalksToItsPadsAndThenToItsSide) {
    AJIPenguin* B = NewBot("Pebble[bot]");
    B->Teleport(Arena->LobbySpawnTiles.Last(), EJIDir::Up);
    bool bStoodOnHatPad = false;
    for (int32 Frame = 0; Frame < 60 * 40; ++Frame) {
        World->Tick(1.0 / 60.0);
        bStoodOnHatPad |= Arena->HatPadIndex(B->Tile) >= 0;
    }
    EXPECT_GE(B->VoteMap, 0);
    EXPECT_GE(B->VoteHat, 0);
    EXPECT_TRUE(bStoodOnHatPad);
    const EJITeam Side = static_cast<EJITeam>(GM->BotTeams.FindRef(B));
    EXPECT_EQ(Arena->TeamOfTile(B->Tile), Side);
    EXPECT_LT(Arena->HatPadIndex(B->Tile), 0) << "it ends on a team pad, off the hat row";
    EXPECT_FALSE(B->bKeyHeld);
}

TEST_F(BotLobby, LeavesTheVotesToHumans) {
    const struct {
        bool bHumanOnBotsSide;
        bool bAway;
        bool bVotesMap, bVotesHat;
    } Cases[] = {
        {false, false, false, true},  // a human in the lobby: no map vote, but the hat is the bot's
        {true, false, false, false},  // a human on the bot's side: it goes straight to the team pads
        {true, true, true, true},     // away penguins do not count
    };
    for (const auto& C : Cases) {
        ClearPenguins();
        AJIPenguin* H = Human("Rosa", C.bHumanOnBotsSide ? Arena->RedHatPads[5] : Arena->LobbySpawnTiles[0]);
        if (C.bAway) GM->SetAway(H, true, true);
        AJIPenguin* B = NewBot("Tux[bot]");
        GM->BotTeams.Add(B, static_cast<uint8>(EJITeam::Red));
        EXPECT_EQ(PadsItVotesOn(B, Arena->MapPads, false).Num(), C.bVotesMap ? 1 : 0)
            << C.bHumanOnBotsSide << C.bAway;
        B->VoteMap = 0;
        EXPECT_EQ(PadsItVotesOn(B, Arena->RedHatPads, true).Num(), C.bVotesHat ? 1 : 0)
            << C.bHumanOnBotsSide << C.bAway;
    }
}
}  // namespace
