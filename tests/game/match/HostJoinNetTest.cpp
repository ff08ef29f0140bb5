#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"
#include "tests/engine/net/NetTestBed.h"

// A client joins a host over loopback with a name in its join options: the host gives it a
// penguin of that name and announces it, and the client sees its own penguin.
TEST(HostJoin, AClientJoinsByAddressAndIsAnnounced) {
    TArray<FString> HostLines;
    const uint64 Sink = FLog::AddSink([&](const char* Category, ELogVerbosity, const FString& Text) {
        if (FString(Category) == "LogJIGame") HostLines.Add(Text);
    });
    {
        FNetTestBedOptions Options;
        Options.Project.GameModeClass = AJIGameMode::StaticClass();
        FNetTestBed Bed(Options);
        FNetTestBed::FMachine& Bob = Bed.AddClient("?Name=Bob");
        ASSERT_TRUE(Bed.StepUntilAllJoined());

        const TArray<AJIPenguin*> HostPenguins = Bed.Host().GetActors<AJIPenguin>();
        ASSERT_EQ(HostPenguins.Num(), 1);
        AJIPenguin* HostPenguin = HostPenguins[0];
        EXPECT_EQ(HostPenguin->DisplayName, FString("Bob"));
        EXPECT_TRUE(HostLines.IsEmpty());  // the arrival waits 2.5 s for a chosen name

        ASSERT_TRUE(Bed.StepUntil([&] { return HostLines.Contains("Bob waddled in."); }, 4.0));
        ASSERT_TRUE(Bed.StepUntil([&] {
            const AJIPenguin* Seen = Bob.Find(HostPenguin);
            return Seen && Seen->DisplayName == "Bob";
        }));
    }
    FLog::RemoveSink(Sink);
}

// A listen host started by a player has a penguin of its own unless it runs with "JIHostOnly".
TEST(HostJoin, AHostOnlyListenHostHasNoPenguinOfItsOwn) {
    for (const bool bHostOnly : {false, true}) {
        FNetTestBedOptions Options;
        Options.Project.GameModeClass = AJIGameMode::StaticClass();
        Options.bHostHasLocalPlayer = true;
        if (bHostOnly) Options.HostOptions = " -JIHostOnly";  // a switch after the map URL
        FNetTestBed Bed(Options);
        Bed.AddClient("?Name=Bob");
        ASSERT_TRUE(Bed.StepUntilAllJoined());
        const TArray<AJIPenguin*> Penguins = Bed.Host().GetActors<AJIPenguin>();
        ASSERT_EQ(Penguins.Num(), bHostOnly ? 1 : 2) << bHostOnly;
        EXPECT_EQ(Penguins.Last()->DisplayName, FString("Bob"));
    }
}
