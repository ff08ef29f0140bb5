/*
 * Fills a list of screen rectangles and checks two lookups against each other: the single topmost
 * box at a point, and the ordered list of boxes that a click reaches there. The click list runs
 * from the top down and ends with the first box that consumes input, so its first entry has to be
 * the topmost box.
 */
#include <gtest/gtest.h>

#include "engine/world/HitBoxList.h"

TEST(HitBoxes, TopmostBoxWinsByPriorityThenByLaterRegistration) {
    FHitBoxList Boxes;
    Boxes.Add({0, 0}, {100, 100}, "panel", true, 0);
    // Position, then size: this box covers 10 to 30 on both axes, so {15, 15} is inside it while
    // {5, 5} is only in the panel.
    Boxes.Add({10, 10}, {20, 20}, "button", true, 0);
    Boxes.Add({50, 50}, {40, 40}, "raised", true, 1);
    Boxes.Add({40, 40}, {40, 40}, "later", true, 0);

    struct FCase {
        FVector2D Point;
        const char* Expected;
    };
    const FCase Cases[] = {
        {{15, 15}, "button"},                        // added after the panel
        {{5, 5}, "panel"},    {{60, 60}, "raised"},  // higher priority beats the later "later"
        {{45, 45}, "later"},  {{0, 0}, "panel"},     // the top-left edge is inside
        {{100, 50}, nullptr},                        // the far edge is not
        {{-1, 5}, nullptr},
    };
    for (const FCase& C : Cases) {
        const FHUDHitBox* Top = Boxes.FindTopAt(C.Point);
        if (!C.Expected) {
            EXPECT_EQ(Top, nullptr) << C.Point.X << "," << C.Point.Y;
            continue;
        }
        ASSERT_NE(Top, nullptr) << C.Expected;
        EXPECT_EQ(Top->Name, FName(C.Expected));
        const TArray<const FHUDHitBox*> Targets = Boxes.FindClickTargets(C.Point);
        ASSERT_FALSE(Targets.IsEmpty());
        EXPECT_EQ(Targets[0], Top);
    }
}

TEST(HitBoxes, ClickPassesThroughBoxesThatDoNotConsumeInput) {
    FHitBoxList Boxes;
    Boxes.Add({0, 0}, {100, 100}, "bottom", true, 0);
    Boxes.Add({0, 0}, {100, 100}, "middle", true, 0);
    Boxes.Add({0, 0}, {100, 100}, "glass", false, 0);
    const TArray<const FHUDHitBox*> Targets = Boxes.FindClickTargets({50, 50});
    // The walk goes from glass to middle and ends there, so bottom is not reached.
    ASSERT_EQ(Targets.Num(), 2);
    EXPECT_EQ(Targets[0]->Name, FName("glass"));
    EXPECT_EQ(Targets[1]->Name, FName("middle")) << "the first consuming box stops the click";
    Boxes.Reset();
    EXPECT_TRUE(Boxes.FindClickTargets({50, 50}).IsEmpty());
}
