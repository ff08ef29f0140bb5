/*
 * Sets up the host's game state and turns a joining player into a controller with a HUD and pawn.
 * LoginPlayer drives the sequence and reads a non-empty error text as refusal. Its Prepare
 * callback must run before PostLogin, which gives a HUD only to a controller that already reports
 * itself local.
 */
#include "engine/world/GameModeBase.h"

#include "engine/world/GameStateBase.h"
#include "engine/world/HUD.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

AGameModeBase::AGameModeBase()
    : GameStateClass(AGameStateBase::StaticClass()),
      PlayerControllerClass(APlayerController::StaticClass()),
      HUDClass(AHUD::StaticClass()) {}

// Hands this mode to the world before spawning the game state; AuthorityGameMode is set only after
// SpawnActor returns, so code running during that spawn still sees it null.
void AGameModeBase::PreInitializeComponents() {
    Super::PreInitializeComponents();
    UWorld* W = GetWorld();
    if (!W) return;
    W->SetAuthGameMode(this);
    FActorSpawnParameters Params;
    Params.Owner = this;
    GameState = W->SpawnActor<AGameStateBase>(GameStateClass, FVector::ZeroVector(), FRotator::ZeroRotator(), Params);
    // If the configured class yields nothing, a plain AGameStateBase is spawned instead.
    if (!GameState) GameState = W->SpawnActor<AGameStateBase>(FTransform(), Params);
    GameState->AuthorityGameMode = this;
    W->SetGameState(GameState);
}

APlayerController* AGameModeBase::Login(const FString& Portal, const FString& Options,
                                        const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage) {
    UWorld* W = GetWorld();
    if (!W) {
        ErrorMessage = "No world";
        return nullptr;
    }
    APlayerController* PC =
        W->SpawnActor<APlayerController>(PlayerControllerClass, FVector::ZeroVector(), FRotator::ZeroRotator());
    if (!PC) {
        ErrorMessage = "Could not spawn the player controller";
        return nullptr;
    }
    ErrorMessage = InitNewPlayer(PC, UniqueId, Options, Portal);
    if (!ErrorMessage.IsEmpty()) {
        // The controller was spawned before InitNewPlayer could refuse it, so it has to be removed
        // again here.
        PC->Destroy();
        return nullptr;
    }
    return PC;
}

void AGameModeBase::PostLogin(APlayerController* NewPlayer) {
    if (!IsValid(NewPlayer)) return;
    if (NewPlayer->IsLocalController()) NewPlayer->ClientSetHUD(HUDClass);
    RestartPlayer(NewPlayer);
}

void AGameModeBase::RestartPlayer(AController* NewPlayer) {
    // A controller that already has a pawn keeps it, so repeated calls spawn no second one.
    if (!IsValid(NewPlayer) || !DefaultPawnClass || NewPlayer->GetPawn()) return;
    APawn* Pawn = GetWorld()->SpawnActor<APawn>(DefaultPawnClass);
    if (Pawn) NewPlayer->Possess(Pawn);
}

APlayerController* AGameModeBase::LoginPlayer(const FString& Options, const FString& Address,
                                              const FUniqueNetIdRepl& UniqueId,
                                              const std::function<void(APlayerController*)>& Prepare,
                                              FString& Error) {
    // Leftover text would look like a refusal, since the base PreLogin leaves Error untouched.
    Error.Empty();
    PreLogin(Options, Address, UniqueId, Error);
    if (!Error.IsEmpty()) return nullptr;
    APlayerController* PC = Login(FString(), Options, UniqueId, Error);
    if (!PC) return nullptr;
    if (Prepare) Prepare(PC);
    PostLogin(PC);
    return PC;
}

int32 AGameModeBase::GetNumPlayers() const {
    return GetWorld() ? GetWorld()->GetPlayerControllers().Num() : 0;
}
