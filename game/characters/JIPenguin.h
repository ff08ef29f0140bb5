// The pawn of every player and bot: one penguin on the tile grid.
//
// Three kinds of machine see a penguin. The server (a listen host or a standalone game) is the only
// authority on where it stands: its move function writes the replicated move record. The owning
// client (the remote machine whose controller possesses it) predicts its own moves and reports
// them with ServerRequestMove / ServerRequestHit; the server replays them against its own state and
// corrects the owner with ClientSetMove. Every other client only draws the replicated state.
//
// Move and SwingCount skip the owner: the owner keeps its own predicted copies of both.
#pragma once

#include "engine/world/Controller.h"  // Pawn.h reads its controller inline
#include "engine/world/Pawn.h"
#include "game/module/JITypes.h"

class AJIGameState;
class AJIWorld;
class IJIMoveRules;
class UAnimInstance;
class UAnimSequence;
class UCameraComponent;
class UJIPenguinAnim;
class UMaterialInterface;
class UMaterialInstanceDynamic;
class USceneComponent;
class USkeletalMesh;
class USkeletalMeshComponent;
class USpringArmComponent;
class UStaticMeshComponent;

// The swing's arm pose at one moment: arm direction, ribcage twist, blend weight and body lunge.
struct FJISwingPose {
    float ArmYaw = 0.f;  // degrees
    float ArmPitch = 0.f;
    float TwistDeg = 0.f;
    float ArmAlpha = 0.f;  // 0 to 1
    float Lunge = 0.f;     // -0.2 to 1
};

// One queued request of the owning client, replayed by the server when the penguin is idle.
struct FJIMoveRequest {
    uint8 Kind = 0;  // an EJIMoveKind
    FIntPoint From;
    FIntPoint To;
    uint8 Facing = 0;  // an EJIDir
    uint8 bHit = 0;    // 1 for a hit request
};

class AJIPenguin : public APawn {
    DECLARE_CLASS(AJIPenguin, APawn)
public:
    AJIPenguin();

    void GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // Bodies of the remote calls, run on the receiving machine.
    virtual void ClientSlideEnd_Implementation(FIntPoint Final);
    virtual void ClientSetMove_Implementation(const FJIMoveState& M);
    virtual void ServerRequestHit_Implementation(EJIDir Facing);
    virtual void ServerRequestMove_Implementation(FIntPoint From, FIntPoint To, EJIMoveKind Kind,
                                                  EJIDir Facing);

    // Remote calls (reliable): send, or run locally where this machine is the receiver.
    void ServerRequestMove(FIntPoint From, FIntPoint To, EJIMoveKind Kind, EJIDir Facing);
    void ServerRequestHit(EJIDir Facing);
    void ClientSetMove(const FJIMoveState& M);
    void ClientSlideEnd(FIntPoint Final);

    // Change handlers. The game mode calls OnRep_Look, OnRep_Frozen, OnRep_Scoop and OnRep_Throw on
    // the host itself; OnRep_Move and OnRep_Swing never run on the server, whose move function and
    // Swing do that work directly.
    void OnRep_Move();
    void OnRep_Look();
    void OnRep_Frozen();
    void OnRep_Away();
    void OnRep_Scoop();
    void OnRep_Swing();
    void OnRep_Throw();

    // --- Looks ---
    // Rebuild the hat or the weapon (with its ghost copies for the swing trail).
    void ApplyHat();
    void ApplyWeapon();

    // --- Accessors ---
    // The mesh's animation instance when it is the game's, else none.
    UJIPenguinAnim* GetPenguinAnim() const;
    FVector GetLabelLocation() const;
    // Locally controlled on a machine without authority: keys feed the penguin's own prediction.
    bool IsPredictingOwner() const;
    // The authority serving a remote owner.
    bool IsRemoteOnServer() const;
    // The game state's estimate of the server's world time, else this world's own time.
    float GetServerTime() const;
    AJIGameState* GetJIGameState() const;

    // --- Server moves ---
    // The only writer of Move.
    void SetMove(FIntPoint From, FIntPoint To, EJIMoveKind Kind, EJIDir Facing, float Duration,
                 bool bOwnerPredicted);
    void Teleport(FIntPoint Cell, EJIDir Facing);
    bool TryStep(EJIDir Dir);
    bool TryDash(float Now);
    void HandleMoveInput(EJIDir Dir, bool bPressed);
    void ServerTickMovement(float Now);
    void ProcessRequestQueue(float Now);
    void Resync(float Now);
    bool ContinueSlide(float Now);
    // A Walk, Dash or Slide has ended and ContinueSlide has not looked at it yet (a NaN time: not).
    bool MoveJustEnded(float Now) const { return bMoving && !(Now < MoveEndAt); }
    bool CanSteerOffIce() const;
    void Swing();
    bool OccupiesCell(FIntPoint Cell, float Now) const;
    // Length of one walk step at the current speed level.
    float WalkStep() const;

    // --- Owner prediction (the owning client of a remote player) ---
    void OnMoveKey(EJIDir Dir, bool bPressed);
    void OnDashPressed();
    void OnHitPressed();
    bool PredictStep(EJIDir Dir, float Now);
    bool PredictDash(float Now);
    bool PredictSlideContinue(float Now);
    // The server's enter rule on the state this client sees.
    bool ClientCanEnter(FIntPoint Cell) const;
    bool OtherPenguinOn(FIntPoint Cell) const;

    // --- Presentation ---
    void StartVisual(FIntPoint Cell, EJIMoveKind Kind, float Duration);
    // The swing's pose at normalised time T (0 to 1 over the 0.42 s swing); all zero outside.
    static FJISwingPose SwingPoseCurve(float T);
    // The idle or run clip, unless a dash's jump clip still plays.
    void UpdateBaseClip(float Now, UJIPenguinAnim* Anim);
    // The camera arm's length, kept within 900 to 3200.
    void AddZoom(float Delta);
    // The next frame moves every part from the penguin's state, as it does after any change, even
    // where the parts stood still and nothing changed since.
    void PlacePartsAfresh() { bPartsSteady = false; }

    // --- Replicated (GetLifetimeReplicatedProps gives their order on the wire) ---
    FString DisplayName;
    // What the game mode's rules and the bots read of every penguin, most frames, in one cache
    // line: the move record and the match flags, then (not replicated) the server's move state
    // and the clocks the frame asks every penguin about.
    alignas(64) FJIMoveState Move;
    EJITeam Team = EJITeam::None;
    bool bFrozen = false;
    bool bInMatch = false;
    bool bAway = false;
    float StarUntil = 0.f;     // server seconds
    float KnockedUntil = 0.f;  // server seconds
    FIntPoint Tile;            // on the server the destination as soon as a move starts
    float MoveEndAt = 0.f;
    float NextHitAt = 0.f;
    float BotThinkAt = 0.f;
    float JoinAnnounceAt = -1.f;

    bool bIsBot = false;
    bool bCanMove = true;
    int32 HatIndex = -1;
    int32 WeaponIndex = 1;
    int32 GlowIndex = 0;
    int32 VoteHat = -1;
    int32 VoteMap = -1;
    int32 Freezes = 0;
    int32 Saves = 0;
    int32 TotalWins = 0;
    int32 TotalGames = 0;
    float DashReadyAt = 0.f;  // server seconds
    uint8 SwingCount = 0;     // wraps at 256
    uint8 SpeedLevel = 0;     // Thunder pickups taken, 0 to 3
    uint8 BombMax = 1;
    bool bBoot = false;
    uint8 Snowballs = 0;
    uint8 ScoopCount = 0;
    uint8 ThrowCount = 0;
    uint8 SnowHits = 0;
    bool bGiantBall = false;

    // --- Not replicated ---
    float LastSnowHitAt = -100.f;

    // Server-side movement state.
    float PendingHitAt = -1.f;  // -1: no deferred hit
    TArray<FJIMoveRequest> RequestQueue;
    float LastResyncAt = -10.f;
    bool bMoving = false;  // a Walk, Dash or Slide whose end ContinueSlide has not looked at yet
    EJIDir MoveDir = EJIDir::Down;
    bool bKeyHeld = false;
    EJIDir HeldDir = EJIDir::Down;
    float NextStepAt = 0.f;
    bool bDashRequested = false;

    // Bot brain memory; only the bot code touches it.
    float BotActAt = 0.f;
    TWeakObjectPtr<AJIPenguin> BotSeenFoe;
    float BotReactAt = 0.f;
    TWeakObjectPtr<AJIPenguin> BotCommitFoe;
    float BotCommitUntil = 0.f;
    TWeakObjectPtr<AJIPenguin> BotStandoffFoe;
    float BotStandoffSince = 0.f;
    float BotNextFeintAt = 0.f;
    TWeakObjectPtr<AJIPenguin> BotWatchedFoe;
    uint16 BotWatchedSeq = 0;
    float BotNextBombAt = 0.f;
    float BotLeopardReactAt = -1.f;
    float NextSnowballAt = 0.f;
    float BotThrowAt = -1.f;
    TWeakObjectPtr<AJIPenguin> BotSnowAimFoe;
    int32 BotDodgedBall = -1;
    float TeamChangedAt = 0.f;
    int32 DesiredWeapon = -1;  // asked for by the player; applied only when unlocked
    FString SpeechText;        // last chat line said, for the speech bubble
    float SpeechAt = -100.f;

    // Parts and looks the frame does not visit.
    USceneComponent* Root = nullptr;
    USceneComponent* HatRoot = nullptr;
    UStaticMeshComponent* Ring = nullptr;
    UCameraComponent* Camera = nullptr;
    USceneComponent* SnowmanShell = nullptr;  // made on the first freeze on "Snowball Fort"
    UMaterialInstanceDynamic* RingMID = nullptr;
    TArray<UStaticMeshComponent*> WeaponParts;
    UAnimSequence* AnimBite = nullptr;
    int32 AppliedHat = -2;  // -2: nothing attached yet, so the first look update builds
    int32 AppliedWeapon = -2;

    // Owner prediction state (meaningful on the owning client).
    FIntPoint PredTile;
    float PredEndAt = 0.f;
    bool bOwnerKeyHeld = false;
    EJIDir OwnerHeldDir = EJIDir::Down;
    float NextPredStepAt = 0.f;
    bool bDashQueued = false;
    bool bHitQueued = false;
    float NextSwingAt = 0.f;
    bool bPredReady = false;
    bool bPredSliding = false;
    EJIDir SlideDir = EJIDir::Down;

    // What the presentation reads every frame, kept together (with the arm bones below) so that a
    // frame touches few lines of the penguin. Body turns, leans and lifts every frame and carries
    // the mesh.
    USceneComponent* Body = nullptr;
    USkeletalMeshComponent* Mesh = nullptr;
    USceneComponent* WeaponPivot = nullptr;
    UStaticMeshComponent* Ice = nullptr;
    USpringArmComponent* Arm = nullptr;
    // Visual state (every machine), in local world seconds.
    FVector VisFrom;
    FVector VisTo;
    float VisStartAt = 0.f;
    float VisDuration = 0.f;  // 0 places the penguin at VisTo
    float SwingStartedAt = -10.f;
    float SlideLean = 0.f;
    float KnockLean = 0.f;
    float SpinYaw = 0.f;
    float ScoopAt = -10.f;
    float ThrowAt = -10.f;
    float ArmSide = 1.f;
    EJIMoveKind VisKind = EJIMoveKind::Teleport;
    // False while every ghost pivot is known hidden, so the frames between swings need not visit them.
    bool bGhostsMayShow = false;
    // Made in BeginPlay; the held balls and the snow coat only when this machine renders.
    UStaticMeshComponent* HeldBall = nullptr;
    UStaticMeshComponent* HeldGiant = nullptr;
    UMaterialInstanceDynamic* SnowCoatMID = nullptr;
    UMaterialInstanceDynamic* GlowMID = nullptr;
    UMaterialInstanceDynamic* StarMID = nullptr;
    UAnimSequence* AnimIdle = nullptr;
    UAnimSequence* AnimRun = nullptr;
    UAnimSequence* AnimJump = nullptr;
    UAnimSequence* CurrentAnim = nullptr;

private:
    // The rest of what every frame reads, right after the state above; what only a frame that
    // moves the parts reads comes after it.
    // The mesh's instance last checked by GetPenguinAnim and what the check gave: the class check
    // reads the instance's class, so it is made once per instance.
    mutable UJIPenguinAnim* PenguinAnim = nullptr;
    // What the parts were last moved from, and whether that frame found them where it would put
    // them: while every input below is the same bit for bit (the actor's parts version where
    // that frame left it among them), a frame would set each part, visibility and overlay to the
    // value it has already, so it sets none of them. Only the parts' moves are skipped: the
    // animation instance, the colours and the wobbles that follow the clock are set every frame.
    // No padding: the key is compared as a whole.
    struct FJIPresentKey {
        uint32 PartsVersion = 0;
        uint32 Rules = 0;     // the facing, the held ball's rule and whether a ghost may show
        float SpinYaw = 0.f;  // what the body's pose is made of
        float KnockLean = 0.f;
        float SlideLean = 0.f;
        float Throw = 0.f;
        float Scoop = 0.f;
        float Lunge = 0.f;
        float ArmAlpha = 0.f;
        float ArmSide = 0.f;
        FVector Point;                                // the actor's place
        const UMaterialInterface* Overlay = nullptr;  // the mesh's overlay
        const void* Parts[5] = {};                    // Body, Mesh, WeaponPivot, HeldBall, StarMID
    };
    FJIPresentKey PresentKey;
    bool bPartsSteady = false;  // the last frame that moved the parts found each where it put it
    // Switched off by a snap for one frame so the camera jumps with the penguin.
    bool bArmLagSuspended = false;
    // Where TrackRest last saw the penguin and since when, and whether the rest line was written.
    bool bRestReported = false;
    FIntPoint RestTile = FIntPoint(INT32_MIN, INT32_MIN);
    float TileChangedAt = 0.f;
    float NextRestCheckAt = 0.f;
    // Exact caches of the presentation: each gives back what it worked out only for the very same
    // inputs, bit for bit, so a penguin that stands still redoes none of that work.
    struct FJIPresentCache {
        // The arm pose's target direction for a yaw and a pitch in degrees (their float bits).
        bool bArmDirKnown = false;
        uint32 YawBits = 0;
        uint32 PitchBits = 0;
        FVector ArmDir;
        // The resting weapon pivot: the body's place and the point the pivot was placed at, and
        // the relative location and rotation it took from them.
        bool bRestKnown = false;
        FTransform BodyPlace;
        FVector RestAt;
        FVector RestLocation;
        FQuat RestQuat;
    };
    FJIPresentCache PresentCache;
    mutable const UAnimInstance* CheckedAnim = nullptr;
    // The arm bones' indices in the mesh (INDEX_NONE where it lacks one), looked up again only when
    // the mesh asset changes, since the presentation reads them every frame.
    struct FJIArmBones {
        bool bKnown = false;
        const USkeletalMesh* Asset = nullptr;
        int32 Index[3][2] = {};
        // Where the palms' pose lay when last read (only ever prefetched: a stale one costs nothing).
        uintptr_t PalmPoseAt[2] = {};
    };
    FJIArmBones ArmBones;

public:
    // The swing trail's ghost copies of the weapon, visited only while one may show.
    TArray<USceneComponent*> GhostPivots;
    TArray<UMaterialInstanceDynamic*> GhostMIDs;

private:
    float Now() const;
    // The arena rules, or none when the world's game mode is not the game's.
    IJIMoveRules* Rules() const;
    // Tile kind through the arena's lookup; false when there is no arena.
    bool HasArena() const;
    bool IsIce(FIntPoint Cell) const;
    // Tries a dash from Tile in Dir for road two; true when made.
    bool DashFrom(EJIDir Dir, float Now);
    // BeginPlay's part for the looks: materials, held balls and the hat's place on the head.
    void BuildLooks();
    // Draws the penguin from its state: position, body pose, arm, weapon, held balls, trail, colours.
    void Present(float DeltaSeconds, float Now);
    // Present's moves of the parts, from the values worked out first.
    void PlaceParts(const FJIPresentKey& Key, const FJISwingPose& Pose, float H);
    // The parts the presentation moves are this actor's, each attached where it was made, so
    // that every change to them is counted in its parts version.
    bool HoldsOwnParts() const;
    const FJIArmBones& GetArmBones();
    // The owner's part of the tick, before the presentation.
    void OwnerTick(float Now);
    void OwnerSwing(float Now);
    // Places the actor at VisTo at once when the move must not be interpolated; true when it did.
    bool ApplySnapRule();

    // How play looks from this machine (JIPenguinNetFigures.cpp): the owner's corrections and the
    // farthest it was snapped back, and a line with every penguin's tile once all have stood still.
    void NoteCorrection(const FJIMoveState& M);
    void NoteRecentCell(FIntPoint Cell);
    void TrackRest(float Now);
    int32 PredCorrections = 0;
    float PredWorstSnap = 0.f;
    float PredFiguresSince = -1.f;
    TArray<FIntPoint> RecentCells;  // the owner's last cells, where a correction may send it back
};
