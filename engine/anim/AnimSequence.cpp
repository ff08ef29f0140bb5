/*
 * Samples each track of a clip at a time in seconds and writes the result over the reference pose.
 * Tracks find their bones by name, and one whose bone the skeleton lacks is skipped.
 */
#include "engine/anim/AnimSequence.h"

namespace {
FTransform SampleTrack(const FBoneTrack& Track, double Time) {
    // Arrays of unequal length are read only as far as both have entries.
    const int32 N = std::min(Track.Times.Num(), Track.Keys.Num());
    if (N == 0) return FTransform();
    if (Time <= Track.Times[0] || N == 1) return Track.Keys[0];
    for (int32 I = 1; I < N; ++I) {
        if (Time > Track.Times[I]) continue;
        const double Span = Track.Times[I] - Track.Times[I - 1];
        // Keys at 0.5 and 1.0 s sampled at 0.6 give A = 0.2.
        const double A = Span > 0 ? (Time - Track.Times[I - 1]) / Span : 1.0;
        const FTransform& K0 = Track.Keys[I - 1];
        const FTransform& K1 = Track.Keys[I];
        return FTransform(FQuat::Slerp(K0.GetRotation(), K1.GetRotation(), A),
                          K0.GetLocation() + (K1.GetLocation() - K0.GetLocation()) * A,
                          K0.GetScale3D() + (K1.GetScale3D() - K0.GetScale3D()) * A);
    }
    // Past the last key, that key holds.
    return Track.Keys[N - 1];
}
}  // namespace

void UAnimSequence::GetAnimationPose(FCompactPose& Out, double Time) const {
    Out.ResetToRefPose();
    for (const FBoneTrack& Track : Tracks) {
        const int32 Bone = Out.FindBoneIndex(Track.BoneName);
        if (Out.Bones.IsValidIndex(Bone)) Out.Bones[Bone] = SampleTrack(Track, Time);
    }
}
