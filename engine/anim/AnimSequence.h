// Animation clips as data: a length and, per bone, keys of local transforms at times (sampled with
// linear blending, rotations slerped). Bones without a track keep their reference pose.
#pragma once

#include "engine/anim/AnimPose.h"

struct FBoneTrack {
    FName BoneName;
    TArray<float> Times;          // ascending, seconds
    TArray<FTransform> Keys;      // local transforms at those times
};

class UAnimSequence : public UObject {
    DECLARE_CLASS(UAnimSequence, UObject)
public:
    UAnimSequence() = default;

    float GetPlayLength() const { return SequenceLength; }
    // Fills Out (reset to the reference pose first) with the clip at Time.
    void GetAnimationPose(FCompactPose& Out, double Time) const;

    float SequenceLength = 1.f;
    TArray<FBoneTrack> Tracks;
};
