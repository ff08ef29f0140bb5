// The host's rules object: names the game's classes and logs players in and out.
//
// Login of a player (the start-up for the local player, engine/net for remote ones):
// PreLogin (may refuse) -> Login (spawns the player controller, InitNewPlayer) -> [the caller marks the
// controller local or ties it to its connection] -> PostLogin (HUD of a local player, RestartPlayer).
#pragma once

#include <functional>

#include "engine/world/Actor.h"

class AGameStateBase;
class APlayerController;
class AHUD;

// A player's identity as the login carries it (the net layer fills it; empty for the local player).
struct FUniqueNetIdRepl {
    FString Id;
    bool IsValid() const { return !Id.IsEmpty(); }
};

class AGameModeBase : public AActor {
    DECLARE_CLASS(AGameModeBase, AActor)
public:
    AGameModeBase();

    UClass* GameStateClass;
    UClass* PlayerControllerClass;
    UClass* HUDClass;
    UClass* DefaultPawnClass = nullptr;

    // Spawns the game state (before this actor's components are initialised).
    void PreInitializeComponents() override;
    virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) {}

    virtual void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId,
                          FString& ErrorMessage) {}
    // Spawns and prepares the controller; null with ErrorMessage set when refused.
    virtual APlayerController* Login(const FString& Portal, const FString& Options, const FUniqueNetIdRepl& UniqueId,
                                     FString& ErrorMessage);
    // Returns an error text, empty when the player may join.
    virtual FString InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId,
                                  const FString& Options, const FString& Portal = FString()) {
        return FString();
    }
    virtual void PostLogin(APlayerController* NewPlayer);
    virtual void Logout(AController* Exiting) {}
    // Gives the player a pawn of DefaultPawnClass (none when that is null).
    virtual void RestartPlayer(AController* NewPlayer);

    // The whole login sequence. Prepare runs between Login and PostLogin. Null (and Error) when refused.
    APlayerController* LoginPlayer(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId,
                                   const std::function<void(APlayerController*)>& Prepare, FString& Error);

    AGameStateBase* GameState = nullptr;
    template <class T>
    T* GetGameState() const {
        return Cast<T>(GameState);
    }
    int32 GetNumPlayers() const;
};
