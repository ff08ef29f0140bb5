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
