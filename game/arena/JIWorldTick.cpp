// The arena tick: every frame it moves and fades what the views and effects made, ends each effect
// on its own clock and moves the snowfall. Lists are walked from the last entry to the first so an
// entry can go in place. Local times are this machine's world seconds; bomb fuses, pickup landings and
// avalanche starts are server times.
#include <algorithm>

#include "engine/core/Prefetch.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/Material.h"
#include "engine/world/PlayerController.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"
#include "game/arena/JIPropBuilders.h"
#include "game/arena/JIWorld.h"

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr float BurstLife = 0.45f;
constexpr float FlameLife = 0.7f;
constexpr float WallRiseSeconds = 0.25f;

double Frac(double X) { return X - std::floor(X); }
// Made once, not for every set of every frame.
const FName& GlowName() {
    static const FName Name("Glow");
    return Name;
}
double YawOf(double Dx, double Dy) {
    return Dx == 0 && Dy == 0 ? 0.0 : FMath::RadiansToDegrees(std::atan2(Dy, Dx));
}
}  // namespace

void AJIWorld::Tick(float DeltaSeconds) {
    // The lists below lie over a dozen lines of the actor, which a frame 16 ms after the last finds
    // cold: they are all loaded at once instead of one after another.
    PrefetchRange(std::min<const void*>(&DisplayPivots, &CannonPivots), &SpinTime + 1);
    AActor::Tick(DeltaSeconds);
    SpinTime += DeltaSeconds;
    const double Time = Now();

    // Turning displays above the hat pads and the map pads.
    if (IsRenderingArena())
        for (int32 I = 0; I < DisplayPivots.Num(); ++I)
            if (DisplayPivots[I])
                DisplayPivots[I]->SetRelativeRotation(FRotator(0, 30.0 * I + 60.0 * SpinTime, 0));

    // Shells: an arc over the flight, then a quickening pulse and blink until the explosion.
    for (int32 I = Shells.Num() - 1; I >= 0; --I) {
        FJIShellVisual& S = Shells[I];
        const double D = Time - S.FiredAt;
        if (D > S.Fuse + S.Flight + 2) {
            DestroyComponentTree(S.Ball);
            Shells.RemoveAt(I);
            continue;
        }
        if (!S.Ball) continue;
        if (D < S.Flight) {
            const double E = D / S.Flight;
            S.Ball->SetWorldLocation(S.From + (S.To - S.From) * E + FVector(0, 0, std::sin(E * Pi) * 450));
            S.Ball->SetWorldRotation(FRotator(720 * E, 0, 0));
        } else {
            const double T = D - S.Flight;
            S.Ball->SetWorldLocation(S.To);
            S.Ball->SetWorldRotation(FRotator(0, 0, 0));
            S.Ball->SetWorldScale3D(FVector(std::abs(std::sin((10 * T + 6) * T)) * 0.06 + 0.45));
            if (S.Spark) S.Spark->SetVisibility(Frac((8 * T + 4) * T) < 0.6);
        }
    }

    // Flames grow to nearly a tile, then shrink, turn a quarter turn and dim.
    for (int32 I = Flames.Num() - 1; I >= 0; --I) {
        FJIFlame& F = Flames[I];
        const double B = Time - F.StartedAt - F.Delay;
        if (B < 0) continue;
        if (B > FlameLife) {
            DestroyComponentTree(F.Cube);
            Flames.RemoveAt(I);
            continue;
        }
        const double U = B / FlameLife;
        const double W = FMath::Min(5 * U, 1.0);
        if (F.Cube) {
            const double Side = (0.95 - 0.285 * U) * W;
            F.Cube->SetWorldScale3D(FVector(Side, Side, 0.9 * W * (1 - U) + 0.2));
            F.Cube->SetWorldRotation(FRotator(0, 90 * U, 0));
        }
        if (F.Material) F.Material->SetScalarParameterValue(GlowName(), static_cast<float>((1 - U) * 12));
    }

    // A cannon swells as it fires.
    for (int32 I = CannonKicks.Num() - 1; I >= 0; --I) {
        const double T = Time - CannonKicks[I].FiredAt;
        if (CannonPivots.IsValidIndex(CannonKicks[I].Cannon))
            CannonPivots[CannonKicks[I].Cannon]->SetRelativeScale3D(
                FVector(1 + 0.25 * FMath::Max(1 - 4 * T, 0.0)));
        if (T > 0.3) CannonKicks.RemoveAt(I);
    }

    const double Server = ServerNow();

    // Bombs drop or slide one step in 0.08 s and pulse faster as the fuse burns.
    for (auto& Pair : BombVisuals) {
        FJIBombVisual& V = Pair.Value;
        if (!V.Body) continue;
        const double F = FMath::Clamp((Time - V.MovedAt) * 12.5, 0.0, 1.0);
        V.Body->SetWorldLocation(V.From + (V.To - V.From) * F);
        const double R = V.ExplodeAt - Server;
        const double G = 2 - R;
        double Scale = std::abs(std::sin((6 * G + 5) * G)) * 0.05 + 0.45;
        if (R < 0.15) Scale += 0.25 - FMath::Max(R, 0.0) * 1.6666666;
        V.Body->SetWorldScale3D(FVector(Scale));
        if (V.Spark) V.Spark->SetVisibility(Frac((6 * G + 4) * G) < 0.6);
    }

    // Pickups fly down in the 0.9 s before they land, then bob.
    for (auto& Pair : PickupVisuals) {
        FJIPickupVisual& V = Pair.Value;
        if (!V.Holder) continue;
        const double H = 1 - FMath::Clamp((V.LandAt - Server) / 0.9, 0.0, 1.0);
        if (H < 1) {
            V.Holder->SetWorldLocation(V.From + (V.To - V.From) * H + FVector(0, 0, std::sin(H * Pi) * 260));
        } else {
            V.Holder->SetWorldLocation(V.To + FVector(0, 0, std::sin(Pair.Key + 3 * Time) * 8));
            if (V.Marker && !V.Marker->IsVisible()) V.Marker->SetVisibility(true);
        }
    }

    // Seagulls glide across, banking gently, with a shadow on the ground.
    for (int32 I = Seagulls.Num() - 1; I >= 0; --I) {
        FJISeagullVisual& S = Seagulls[I];
        const double M = (Time - S.StartedAt) / FMath::Max(S.Duration, 0.1f);
        if (M >= 1 || !S.Holder) {
            DestroyComponentTree(S.Holder);
            DestroyComponentTree(S.Shadow);
            Seagulls.RemoveAt(I);
            continue;
        }
        const FVector P = S.From + (S.To - S.From) * M + FVector(0, 0, std::sin(2.2 * Time) * 25);
        const double Yaw = YawOf(S.To.X - S.From.X, S.To.Y - S.From.Y);
        S.Holder->SetWorldLocationAndRotation(P, FRotator(0, Yaw, std::sin(1.3 * Time) * 8));
        if (S.Shadow) S.Shadow->SetWorldLocationAndRotation(FVector(P.X, P.Y, 14), FRotator(0, Yaw, 0));
    }

    // Snowballs roll or fly along their lane and burst at its end.
    for (const int32 Id : Snowballs.GetKeys()) {
        FJISnowballVisual& V = *Snowballs.Find(Id);
        const double K0 = (Time - V.StartedAt) / V.Step;
        const double Limit = V.Tiles + (V.bGiant ? 0.2 : 0.45);
        const double K = FMath::Min(K0, Limit);
        const FIntPoint D = DirDelta(V.Dir);
        const FVector P(V.From.X * 100.0 + D.X * 100.0 * K, V.From.Y * 100.0 + D.Y * 100.0 * K,
                        V.bGiant ? 62.0 : 95 - 4 * K);
        if (V.Ball) {
            V.Ball->SetWorldLocation(P);
            if (V.bGiant) V.Ball->SetWorldRotation(FRotator(-92 * K, YawOf(D.X, D.Y), 0));
        }
        if (K0 >= Limit || Time - V.StartedAt > (V.bGiant ? 9.0 : 3.0)) {
            const bool bGiant = V.bGiant;
            DestroyComponentTree(V.Ball);
            Snowballs.Remove(Id);
            SpawnBurst(P, bGiant ? 18 : 6, bGiant ? 0.2f : 0.09f);
        }
    }

    // Bursts: pieces thrown up and out, falling and shrinking.
    for (int32 I = Bursts.Num() - 1; I >= 0; --I) {
        FJIBurst& B = Bursts[I];
        const double T = Time - B.StartedAt;
        if (T > BurstLife) {
            for (UStaticMeshComponent* Piece : B.Pieces) DestroyComponentTree(Piece);
            Bursts.RemoveAt(I);
            continue;
        }
        for (int32 J = 0; J < B.Pieces.Num(); ++J) {
            if (!B.Pieces[J]) continue;
            B.Pieces[J]->SetWorldLocation(B.Origin + B.Velocities[J] * T - FVector(0, 0, 490 * T * T));
            B.Pieces[J]->SetWorldScale3D(FVector((1 - T / BurstLife) * B.Size + 0.01));
        }
    }

    // Avalanche lanes: a pulsing warning, then a wave of snow that sweeps one row per step.
    for (int32 I = AvalancheLanes.Num() - 1; I >= 0; --I) {
        FJIAvalancheLane& L = AvalancheLanes[I];
        const FIntPoint D = DirDelta(L.Dir);
        if (L.Strip) {
            if (Server < L.StartAt) {
                if (AvalancheWarnMID)
                    AvalancheWarnMID->SetScalarParameterValue(
                        GlowName(), static_cast<float>(std::abs(std::sin(6 * Server)) * 4 + 1.5));
                continue;
            }
            DestroyComponentTree(L.Strip);
            L.Strip = nullptr;
        } else if (Server < L.StartAt) {
            continue;
        }
        const double B = (Server - L.StartAt) / L.Step;
        if (B > L.Length + 1) {
            DestroyComponentTree(L.Wave);
            AvalancheLanes.RemoveAt(I);
            continue;
        }
        if (L.Wave) {
            if (!L.Wave->IsVisible()) L.Wave->SetVisibility(true, true);
            L.Wave->SetWorldLocation(FVector(D.X * B * 100 + (L.From.X - D.X) * 100.0,
                                             D.Y * B * 100 + (L.From.Y - D.Y) * 100.0,
                                             std::sin(18 * Time) * 8));
        }
        const int32 G = static_cast<int32>(std::floor(B));
        if (G > L.LastRow && G <= L.Length) {
            L.LastRow = G;
            const FIntPoint From = L.From;
            for (int32 J = -(L.Width / 2); J <= L.Width / 2; ++J)
                SpawnBurst(
                    FVector((From.X + D.X * (G - 1) + J) * 100.0, (From.Y + D.Y * (G - 1)) * 100.0, 90), 9,
                    0.24f);
        }
    }

    // Duel wall blocks rise from -62 to 60 or sink back in a quarter second.
    for (const FIntPoint& Tile : DuelWallBlocks.GetKeys()) {
        FJIDuelWallBlock& W = *DuelWallBlocks.Find(Tile);
        const double D = FMath::Clamp((Time - W.Since) / WallRiseSeconds, 0.0, 1.0);
        const double E = W.bLowering ? 1 - D : D;
        if (W.Block) W.Block->SetWorldLocation(FVector(Tile.X * 100.0, Tile.Y * 100.0, E * 122 - 62));
        if (W.bLowering && D >= 1) {
            DestroyComponentTree(W.Block);
            DuelWallBlocks.Remove(Tile);
        }
    }

    // Snowfall in a 3600-unit square that follows the camera.
    if (SnowfallISM) {
        FVector Centre = LobbyCentre;
        const APlayerController* PC = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
        if (PC && PC->PlayerCameraManager) Centre = PC->PlayerCameraManager->GetCameraLocation();
        for (int32 J = 0; J < FlakePositions.Num(); ++J) {
            FVector& P = FlakePositions[J];
            P += FlakeVelocities[J] * DeltaSeconds;
            P.X += std::sin(1.3 * Time + J) * 15 * DeltaSeconds;
            if (P.Z < 0) P.Z += 1400;
            const FVector At(FMath::Fmod(P.X - Centre.X + 180000, 3600.0) + Centre.X - 1800,
                             FMath::Fmod(P.Y - Centre.Y + 180000, 3600.0) + Centre.Y - 1800, P.Z);
            SnowfallISM->UpdateInstanceTransform(
                J, FTransform(FRotator(40 * Time + J, 17.0 * J, 0), At, FVector(3.5)), true, false, true);
        }
        SnowfallISM->MarkRenderStateDirty();
    }
}
