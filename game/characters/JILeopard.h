// The leopard of "Bomb Bay": a replicated move record with a few counters and times, a move
// function and a respawn for the server, and a presentation that follows the move record. What
// the leopard decides is the game mode's; it calls SetMove and Respawn and writes the properties.
#pragma once

#include "engine/world/Actor.h"
#include "game/module/JITypes.h"

class AJIPenguin;
class UAnimSequence;
class UMaterialInstanceDynamic;
class USkeletalMeshComponent;

class AJILeopard : public AActor {
    DECLARE_CLASS(AJILeopard, AActor)
public:
    AJILeopard();

    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    void OnRep_Catch();
    void OnRep_Dead();
    void OnRep_Hurt();
    void OnRep_Move();

    // Server: the only writer of Move.
    void SetMove(FIntPoint From, FIntPoint To, EJIMoveKind Kind, EJIDir Facing, float Duration);
    // Server: revive on a cell.
    void Respawn(FIntPoint Cell);
    // Yaw in degrees of a direction's unit step.
    static float DirToYaw(EJIDir Dir);
    // Plays a clip on the mesh unless it already loops there; nothing without rendering.
    void PlayAnim(UAnimSequence* Clip, bool bLoop, float Rate);

    // --- Replicated, in registration order ---
    FJIMoveState Move;
    bool bDead = false;
    float RespawnAt = 0.f;  // server seconds
    int32 HP = 2;
    float StarUntil = 0.f;  // server seconds
    uint8 SpeedLevel = 0;
    uint8 BombMax = 1;
    uint8 CatchCount = 0;
    uint8 HurtCount = 0;

    // --- Not replicated ---
    FIntPoint Tile;  // on clients the To cell of the last replicated move
    float MoveEndAt = 0.f;
    // The brain's memory (game mode).
    float NextThinkAt = 0.f;
    float NextCatchAt = 0.f;
    float NextJumpAt = 0.f;
    float NextBombAt = 0.f;
    float CatchAt = -1.f;
    TWeakObjectPtr<AJIPenguin> Target;
    TSet<int32> SeenBombIds;
    TSet<int32> NoticedBombIds;

    USceneComponent* Root = nullptr;
    USceneComponent* Body = nullptr;
    USkeletalMeshComponent* Mesh = nullptr;
    UAnimSequence* AnimIdle = nullptr;
    UAnimSequence* AnimRun = nullptr;
    UAnimSequence* AnimCatch = nullptr;
    UAnimSequence* AnimPounce = nullptr;
    UAnimSequence* Playing = nullptr;
    UMaterialInstanceDynamic* StarMID = nullptr;

    // Visual state, local world seconds.
    FVector VisFrom;
    FVector VisTo;
    float VisStartAt = 0.f;
    float VisDuration = 0.f;
    EJIMoveKind VisKind = EJIMoveKind::Teleport;
    float ClipLockUntil = -1.f;
    float HurtAt = -10.f;
    float DiedAt = -10.f;

private:
    float Now() const;
    void StartVisualMove();
};
