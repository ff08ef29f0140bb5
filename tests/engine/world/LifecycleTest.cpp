/*
 * Pins down the order in which a world runs its actors' hooks, from spawn through begin play and
 * ticks to destruction, and what lookups see along the way. Most probe classes append a line to
 * the shared Log array. A test empties it, runs a step and compares the whole array, so a missing
 * call, an extra call and a wrong order all fail. Log outlives the single test, which is why it
 * has to be emptied before the step under check. Other tests collect the values of AValueActor
 * instead, to show which actors a walk reached.
 */
#include <gtest/gtest.h>

#include "engine/world/GameModeBase.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

namespace {

TArray<FString> Log;

class AChild : public AActor {
    DECLARE_CLASS(AChild, AActor)
public:
    AChild() { PrimaryActorTick.bCanEverTick = true; }
    void PostInitializeComponents() override {
        Super::PostInitializeComponents();
        Log.Add("child PIC");
    }
    void BeginPlay() override {
        Super::BeginPlay();
        Log.Add("child BeginPlay");
    }
    void Tick(float) override { Log.Add("child Tick"); }
};

// Spawns a child inside its PostInitializeComponents, as the game state spawns the arena actor.
class ASpawner : public AActor {
    DECLARE_CLASS(ASpawner, AActor)
public:
    ASpawner() { PrimaryActorTick.bCanEverTick = true; }
    void PostInitializeComponents() override {
        Super::PostInitializeComponents();
        // Logged before the spawn, so this line comes ahead of the child's own lines, which are
        // written while SpawnActor runs.
        Log.Add("spawner PIC");
        Child = GetWorld()->SpawnActor<AChild>();
    }
    void BeginPlay() override {
        Super::BeginPlay();
        Log.Add("spawner BeginPlay");
    }
    void Tick(float) override {
        Log.Add("spawner Tick");
        // Limits the spawner to one extra child. Without the flag each frame would add another,
        // and the expected log would grow from tick to tick.
        if (!bSpawnedInTick) {
            bSpawnedInTick = true;
            GetWorld()->SpawnActor<AChild>();
        }
    }
    AChild* Child = nullptr;
    bool bSpawnedInTick = false;
};

class AProbeMode : public AGameModeBase {
    DECLARE_CLASS(AProbeMode, AGameModeBase)
public:
    AProbeMode() { PrimaryActorTick.bCanEverTick = true; }
    void BeginPlay() override {
        Super::BeginPlay();
        Log.Add("mode BeginPlay");
    }
    void Tick(float) override { Log.Add("mode Tick"); }
};

class AValueActor : public AActor {
    DECLARE_CLASS(AValueActor, AActor)
public:
    void BeginPlay() override {
        Super::BeginPlay();
        SeenAtBeginPlay = Value;
    }
    int32 Value = 0;
    // Starts at -1, which differs from the default of Value, so a BeginPlay that never ran can be
    // told from one that saw 0.
    int32 SeenAtBeginPlay = -1;
};

class UTickLog : public UActorComponent {
    DECLARE_CLASS(UTickLog, UActorComponent)
public:
    UTickLog() { PrimaryComponentTick.bCanEverTick = true; }
    // Logs the component's own name, so several components of this class on one actor can be told
    // apart in the log.
    void TickComponent(float) override { Log.Add(GetName()); }
};

class ATickLog : public AActor {
    DECLARE_CLASS(ATickLog, AActor)
public:
    ATickLog() { PrimaryActorTick.bCanEverTick = true; }
    void Tick(float) override { Log.Add(GetName()); }
};

class ALoggedController : public APlayerController {
    DECLARE_CLASS(ALoggedController, APlayerController)
public:
    // Hooks PlayerTick and not Tick, so a line appears only when the controller's per-player step
    // runs.
    void PlayerTick(float) override { Log.Add(GetName()); }
};

}  // namespace

TEST(Lifecycle, OnlyTheLocalPlayersControllerIsVisited) {
    UWorld World;
    World.BeginPlay();
    ATickLog* Before = World.SpawnActor<ATickLog>(FTransform(), {.Name = "Before"});
    World.SpawnActor<ALoggedController>(FTransform(), {.Name = "Remote"});
    ALoggedController* Local = World.SpawnActor<ALoggedController>(FTransform(), {.Name = "Local"});
    ATickLog* After = World.SpawnActor<ATickLog>(FTransform(), {.Name = "After"});
    // Neither controller is local yet, so both are left out, although they were spawned between
    // the two listed actors.
    EXPECT_EQ(World.GetTickingActors(), (TArray<AActor*>{Before, After}))
        << "a remote player's controller has nothing to do in a frame";
    Log.Empty();
    World.Tick(0.1f);
    EXPECT_EQ(Log, (TArray<FString>{"Before", "After"}));

    // Becoming local puts the controller into the list at its spawn position, between Before and
    // After, and not at the end. "Remote" stays out for the rest of the test.
    Local->SetAsLocalPlayerController();
    EXPECT_EQ(World.GetTickingActors(), (TArray<AActor*>{Before, Local, After})) << "in spawn order";
    Log.Empty();
    World.Tick(0.1f);
    EXPECT_EQ(Log, (TArray<FString>{"Before", "Local", "After"}));
}

TEST(Lifecycle, FrameVisitsOnlyWhatTicksInSpawnOrder) {
    UWorld World;
    World.BeginPlay();
    AValueActor* Scenery = World.SpawnActor<AValueActor>(FTransform(), {.Name = "Scenery"});
    // A hundred registered components that do not tick must not bring their owner into the frame's
    // list.
    for (int32 I = 0; I < 100; ++I) NewObject<USceneComponent>(Scenery)->RegisterComponent();
    AValueActor* Quiet = World.SpawnActor<AValueActor>(FTransform(), {.Name = "Quiet"});
    ATickLog* Ticker = World.SpawnActor<ATickLog>(FTransform(), {.Name = "Ticker"});
    EXPECT_EQ(World.GetTickingActors(), (TArray<AActor*>{Ticker})) << "static scenery is never visited";

    // A ticking component made at run time puts its older actor back in spawn order; it ticks once
    // registered, and no more once its tick is off, it is unregistered or destroyed.
    UTickLog* Late = NewObject<UTickLog>(Quiet, "Late");
    UTickLog* Second = NewObject<UTickLog>(Quiet, "Second");
    Second->RegisterComponent();
    Log.Empty();
    World.Tick(0.1f);
    // Late has not been registered, so it is silent. Second comes before Ticker because its owner
    // Quiet was spawned earlier, even though Quiet began to tick later.
    EXPECT_EQ(Log, (TArray<FString>{"Second", "Ticker"}));
    Late->RegisterComponent();
    Log.Empty();
    World.Tick(0.1f);
    EXPECT_EQ(Log, (TArray<FString>{"Late", "Second", "Ticker"})) << "components in the order they were made";
    EXPECT_EQ(World.GetTickingActors(), (TArray<AActor*>{Quiet, Ticker}));
    // Two separate ways to stop a component, one each: switching its tick off and unregistering
    // it. Both must take effect in the very next frame.
    Late->SetComponentTickEnabled(false);
    Second->UnregisterComponent();
    Log.Empty();
    World.Tick(0.1f);
    EXPECT_EQ(Log, (TArray<FString>{"Ticker"}));
    // The tick is switched on again first, so the silence that follows comes from the destruction
    // and not from the earlier switch.
    Late->SetComponentTickEnabled(true);
    Late->DestroyComponent();
    Ticker->Destroy();
    Log.Empty();
    World.Tick(0.1f);
    EXPECT_TRUE(Log.IsEmpty());
    World.EndFrame();
    // The destroyed Ticker has left the list, while Quiet stays although neither of its components
    // ticks any more. Being listed means the actor is visited, not that something on it runs.
    EXPECT_EQ(World.GetTickingActors(), (TArray<AActor*>{Quiet}));
}

TEST(Lifecycle, ChildSpawnedInPostInitializeComponentsBeginsPlayFirst) {
    // Covers both ways into play: spawning into a running world, and spawning first with
    // World.BeginPlay afterwards. The four log lines must come out the same.
    for (bool bBegunFirst : {true, false}) {
        Log.Empty();
        UWorld World;
        if (bBegunFirst) World.BeginPlay();
        World.SpawnActor<ASpawner>();
        if (!bBegunFirst) {
            // Before the world begins play, a spawn goes only as far as PostInitializeComponents;
            // both BeginPlay calls wait for the world.
            EXPECT_EQ(Log, (TArray<FString>{"spawner PIC", "child PIC"}));
            World.BeginPlay();
        }
        EXPECT_EQ(Log, (TArray<FString>{"spawner PIC", "child PIC", "child BeginPlay", "spawner BeginPlay"}))
            << (bBegunFirst ? "world already playing" : "world begins play after the spawn");
    }
}

TEST(Lifecycle, WorldStartRunsTheGameModeLastAndTicksItFirst) {
    Log.Empty();
    UWorld World;
    // Spawned ahead of the spawner, yet its BeginPlay must be the last line logged. A mode's
    // BeginPlay can therefore count on the other actors having begun.
    World.SpawnActor<AProbeMode>();  // spawns its game state
    World.SpawnActor<ASpawner>();
    ASSERT_NE(World.GetGameState(), nullptr);
    EXPECT_EQ(World.GetGameState()->AuthorityGameMode, World.GetAuthGameMode());
    World.BeginPlay();
    EXPECT_EQ(Log.Last(), "mode BeginPlay");

    Log.Empty();
    // The child spawned in this tick gets its PostInitializeComponents and BeginPlay at once,
    // nested in the spawner's tick. The one "child Tick" belongs to the older child, made in the
    // spawner's PostInitializeComponents.
    World.Tick(0.1f);
    // The child spawned during the spawner's tick waits for the next frame.
    EXPECT_EQ(Log,
              (TArray<FString>{"mode Tick", "spawner Tick", "child PIC", "child BeginPlay", "child Tick"}));
    Log.Empty();
    World.Tick(0.1f);
    // Now both children tick, and the spawner makes no third one. Two steps of 0.1 give the 0.2 s
    // checked next.
    EXPECT_EQ(Log, (TArray<FString>{"mode Tick", "spawner Tick", "child Tick", "child Tick"}));
    EXPECT_NEAR(World.GetTimeSeconds(), 0.2, 1e-6);
}

TEST(Lifecycle, DeferredSpawnAppliesValuesBeforeBeginPlay) {
    UWorld World;
    World.BeginPlay();
    // A deferred spawn initializes the actor but holds BeginPlay back until FinishSpawning, which
    // leaves a gap for setting values.
    AValueActor* A = World.SpawnActorDeferred<AValueActor>(AValueActor::StaticClass(), FTransform());
    ASSERT_NE(A, nullptr);
    EXPECT_TRUE(A->IsActorInitialized());
    EXPECT_FALSE(A->HasActorBegunPlay());
    A->Value = 7;
    World.FinishSpawning(A);
    // 7 and not the default 0 shows that the assignment came before BeginPlay read the field.
    EXPECT_EQ(A->SeenAtBeginPlay, 7);
}

TEST(Lifecycle, IterationIsInSpawnOrderAndSkipsDestroyedActors) {
    UWorld World;
    World.BeginPlay();
    TArray<AValueActor*> All;
    for (int32 I = 0; I < 4; ++I) {
        All.Add(World.SpawnActor<AValueActor>());
        All.Last()->Value = I;
    }
    // Destroyed before the walk starts, so value 1 must be missing from the outset.
    All[1]->Destroy();
    TArray<int32> Seen;
    for (AValueActor* A : TActorRange<AValueActor>(&World)) {
        Seen.Add(A->Value);
        // Destroying one ahead and spawning during the walk: the walk sees the change.
        if (A->Value == 0) {
            All[2]->Destroy();
            World.SpawnActor<AValueActor>()->Value = 9;
        }
    }
    // 0 is read first and destroys 2 while adding 9. The walk then skips 1 and 2, reads 3 and
    // still reaches the new actor at the end.
    EXPECT_EQ(Seen, (TArray<int32>{0, 3, 9}));
    // Of five actors spawned, two are destroyed, which leaves 0, 3 and 9. The lookup already says
    // so before EndFrame.
    EXPECT_EQ(World.GetActorsOfClass<AValueActor>().Num(), 3);
    World.EndFrame();
    EXPECT_EQ(World.GetActorList().Num(), 3);
}

TEST(Lifecycle, ActorsOfAClassFollowSpawnsDestructionsAndSubclasses) {
    UWorld World;
    World.BeginPlay();
    // The copy and the in-place range read the same actors.
    auto Values = [&World] {
        TArray<int32> Out, InPlace;
        for (AValueActor* A : World.GetActorsOfClass<AValueActor>()) Out.Add(A->Value);
        for (AValueActor* A : World.ActorsOf<AValueActor>()) InPlace.Add(A->Value);
        EXPECT_EQ(Out, InPlace);
        return Out;
    };
    AValueActor* First = World.SpawnActor<AValueActor>();
    First->Value = 1;
    // AChild does not derive from AValueActor, so the list for AValueActor must not change, while
    // the one for AActor counts both.
    World.SpawnActor<AChild>();
    EXPECT_EQ(Values(), (TArray<int32>{1}));
    EXPECT_EQ(World.GetActorsOfClass<AActor>().Num(), 2);  // every class below the one asked
    World.SpawnActor<AValueActor>()->Value = 2;
    EXPECT_EQ(Values(), (TArray<int32>{1, 2}));
    First->Destroy();  // gone at once, before the frame ends
    EXPECT_EQ(Values(), (TArray<int32>{2}));
    World.EndFrame();
    // Spawns once more after EndFrame, so the list has to keep its order and take new actors after
    // the destroyed one has been cleared.
    World.SpawnActor<AValueActor>()->Value = 3;
    EXPECT_EQ(Values(), (TArray<int32>{2, 3}));
    EXPECT_EQ(World.GetActorsOfClass<AChild>().Num(), 1);
}

TEST(Lifecycle, AnInPlaceRangeSkipsWhatIsDestroyedDuringItAndOutlivesLookupsOfOtherClasses) {
    UWorld World;
    World.BeginPlay();
    for (int32 I = 0; I < 3; ++I) World.SpawnActor<AValueActor>()->Value = I;
    // A copy made before the walk; it gives the loop a way to reach the actor with value 2 before
    // the range gets there.
    TArray<AValueActor*> All = World.GetActorsOfClass<AValueActor>();
    TArray<int32> Seen;
    for (AValueActor* A : World.ActorsOf<AValueActor>()) {
        Seen.Add(A->Value);
        if (A->Value != 0) continue;
        All[2]->Destroy();
        // First lookups of other classes add lists while this one is walked.
        EXPECT_EQ(World.GetActorsOfClass<AChild>().Num(), 0);
        // Three were spawned and one has just been destroyed, so two are left. The walk must then
        // still go on to value 1.
        EXPECT_EQ(World.GetActorsOfClass<AActor>().Num(), 2);
    }
    EXPECT_EQ(Seen, (TArray<int32>{0, 1}));
}

TEST(Lifecycle, DestroyRunsEndPlayOnceAndIsSafeTwice) {
    struct FCount {
        int32 EndPlays = 0;
    };
    // Static because a local class cannot use the automatic variables of the function around it.
    static FCount Counter;
    class AEnds : public AActor {
    public:
        void EndPlay(EEndPlayReason Reason) override {
            ++Counter.EndPlays;
            Destroy();  // re-entrant destroy is ignored
        }
    };
    UWorld World;
    World.BeginPlay();
    AEnds* A = World.SpawnActor<AEnds>();
    EXPECT_TRUE(A->Destroy());
    // A second call on a destroyed actor still reports true but must not run EndPlay again. With
    // the nested call inside EndPlay, that makes three calls to Destroy and one count.
    EXPECT_TRUE(A->Destroy());
    EXPECT_EQ(Counter.EndPlays, 1);
}
