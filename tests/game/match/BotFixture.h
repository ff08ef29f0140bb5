// Bots in a match on a walled field of the host: they decide by hand (Think) or in whole frames.
#pragma once

#include "tests/game/match/MatchFixture.h"

class FBotFixture : public FMatchFixture {
protected:
    // The field's top-left corner; tiles are given relative to it.
    static constexpr FIntPoint O{500, 500};
    static FIntPoint At(int32 X, int32 Y) { return {O.X + X, O.Y + Y}; }

    // A match bot with its team chosen.
    AJIPenguin* Bot(EJITeam Team, FIntPoint Tile, EJIDir Facing = EJIDir::Down) {
        AJIPenguin* P = Player("Bot", Team, Tile, Facing);
        P->bIsBot = true;
        GM->BotTeams.Add(P, static_cast<uint8>(Team));
        return P;
    }
    void Bomb(FIntPoint Tile, float ExplodeAt, int32 Range = 1) {
        FJIBombRecord B;
        B.Id = GM->NextBombId++;
        B.Tile = Tile;
        B.ExplodeAt = ExplodeAt;
        B.Range = Range;
        GM->Bombs.Add(B);
    }
    // One decision at the given time, whatever the bot's think time.
    void Think(AJIPenguin* P, float T) {
        SetTime(T);
        P->BotThinkAt = 0.f;
        GM->BotThink(P);
    }
    // Whole world frames at 60 per second: bots decide and penguins move.
    void Run(float Seconds) {
        for (int32 I = 0; I < static_cast<int32>(Seconds * 60.f); ++I) World->Tick(1.0 / 60.0);
    }
    // Every penguin and counter gone, for the next case of a table.
    void ClearPenguins() {
        GM->TacticStats.Empty();
        for (AJIPenguin* P : World->GetActorsOfClass<AJIPenguin>()) P->Destroy();
        GM->BotTeams.Empty();
        GM->MatchPenguins.Empty();
    }
    int32 Count(const char* Key) const { return GM->TacticStats.FindRef(FName(Key)); }
};
