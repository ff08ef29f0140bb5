/*
 * Checks that the hashed containers keep insertion order and still find their keys after removals,
 * and that TArray can remove from its end. Small cases state the order rules; a long random run
 * then compares a map and a set with plain arrays that serve as the model. That run is repeated
 * with a poor hash to force collisions.
 */
#include <gtest/gtest.h>

#include "engine/core/Containers.h"
#include "engine/core/String.h"

TEST(TMap, IteratesInInsertionOrderAfterRemoval) {
    TMap<FString, int32> M;
    M.Add("c", 1);
    M.Add("a", 2);
    M.Add("b", 3);
    M.Add("a", 4);  // replaces in place
    M.Remove("c");
    TArray<FString> Keys = M.GetKeys();
    ASSERT_EQ(Keys.Num(), 2);
    EXPECT_EQ(Keys[0], "a");
    EXPECT_EQ(Keys[1], "b");
    EXPECT_EQ(*M.Find("a"), 4);
    EXPECT_EQ(M.Find("c"), nullptr);
}

TEST(TSet, KeepsOrderAndUniqueness) {
    TSet<int32> S{5, 1, 5, 3};
    EXPECT_EQ(S.Num(), 3);
    S.Remove(1);
    EXPECT_EQ(S.Array(), (TArray<int32>{5, 3}));
}

namespace {
// Every key in one bucket run: lookups and removals must walk and mend the probe sequence.
struct FCollidingHash {
    // The test's keys run from 0 to 299, so they share just three hash values: 0, 1 and 2.
    size_t operator()(int32 Key) const { return static_cast<size_t>(Key % 3); }
};

// A map and a set against a plain list, through many random adds and removals (growth, runs that
// wrap around the table's end, removals from the middle of a run).
template <class Hash>
void CheckAgainstAList(uint32 Seed) {
    // Keys and Values are the model: the same index in both holds one pair, in insertion order.
    // The seed is fixed per call, so a failure comes back on the next run.
    TMap<int32, int32, Hash> Map;
    TSet<int32, Hash> Set;
    TArray<int32> Keys, Values;
    uint32 State = Seed;
    // A linear congruential generator on uint32, where overflow wraps by definition. The shift
    // drops the low bits, which repeat after very short periods; the lowest one merely alternates.
    auto Next = [&State] { return (State = State * 1664525u + 1013904223u) >> 8; };
    for (int32 Step = 0; Step < 4000; ++Step) {
        const int32 Key = static_cast<int32>(Next() % 300);
        // Looked up before anything changes, At tells what the containers must report: Remove
        // returns 1 or 0, and the set's Add returns true only for a new key.
        const int32 At = Keys.Find(Key);
        if (Next() % 3 == 0) {
            EXPECT_EQ(Map.Remove(Key), At == INDEX_NONE ? 0 : 1);
            EXPECT_EQ(Set.Remove(Key), At == INDEX_NONE ? 0 : 1);
            if (At != INDEX_NONE) {
                Keys.RemoveAt(At);
                Values.RemoveAt(At);
            }
        } else {
            Map.Add(Key, Step);
            EXPECT_EQ(Set.Add(Key), At == INDEX_NONE);
            if (At == INDEX_NONE) {
                Keys.Add(Key);
                Values.Add(Step);
            } else {
                // Adding a key that is already there replaces its value but leaves its position
                // alone, so Keys is not touched.
                Values[At] = Step;
            }
        }
        // The full comparison looks up all 300 keys, so it runs only every 97th step. 3999 is not
        // a multiple of 97 and is named to cover the final state.
        if (Step % 97 == 0 || Step == 3999) {
            ASSERT_EQ(Map.GetKeys(), Keys) << "step " << Step;
            ASSERT_EQ(Set.Array(), Keys) << "step " << Step;
            for (int32 K = 0; K < 300; ++K) {
                const int32 I = Keys.Find(K);
                const int32* Found = Map.Find(K);
                ASSERT_EQ(Found != nullptr, I != INDEX_NONE) << K;
                if (Found) {
                    EXPECT_EQ(*Found, Values[I]);
                }
                EXPECT_EQ(Set.Contains(K), I != INDEX_NONE);
            }
        }
    }
}
}  // namespace

TEST(TMap, LookupsFollowAListThroughAddsAndRemovals) {
    CheckAgainstAList<core_detail::DefaultHash<int32>>(1);
    CheckAgainstAList<FCollidingHash>(2);
}

TEST(TMap, CopiesLookUpTheirOwnPairs) {
    TMap<FString, int32> A;
    for (int32 I = 0; I < 40; ++I) A.Add(FString::FromInt(I), I);
    TMap<FString, int32> B = A;
    B.Remove("3");
    // Removing and adding again moves "3" to the end of B, unlike a plain replacement. A must
    // notice none of this.
    B.Add("3", 99);
    A.Remove("7");
    EXPECT_EQ(*A.Find("3"), 3);
    EXPECT_EQ(*B.Find("3"), 99);
    EXPECT_EQ(B.GetKeys().Last(), "3");
    EXPECT_EQ(A.Find("7"), nullptr);
    EXPECT_EQ(*B.Find("7"), 7);
}

TEST(TArray, RemoveSingleFromEndTakesTheNewestEqualItemAndKeepsTheOrder) {
    // The 2 at index 3 goes, not the one at index 1, which would have left {1, 3, 2, 4}.
    TArray<int32> List{1, 2, 3, 2, 4};
    EXPECT_TRUE(List.RemoveSingleFromEnd(2));
    EXPECT_EQ(List, (TArray<int32>{1, 2, 3, 4}));
    EXPECT_TRUE(List.RemoveSingleFromEnd(1));
    EXPECT_EQ(List, (TArray<int32>{2, 3, 4}));
    EXPECT_FALSE(List.RemoveSingleFromEnd(9));
    EXPECT_EQ(List, (TArray<int32>{2, 3, 4}));
    TArray<int32> Empty;
    EXPECT_FALSE(Empty.RemoveSingleFromEnd(1));
}
