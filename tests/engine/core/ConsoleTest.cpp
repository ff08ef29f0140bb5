/*
 * Checks console variables by name lookup, by setting them from code and by typed lines passed to
 * Exec. The manager is shared by the process, so a value set here stays set after the test. Each
 * variable remembers who set it last, which decides whether a later Set is accepted.
 */
#include <gtest/gtest.h>

#include "engine/core/ConsoleManager.h"

TEST(IConsoleManager, MaxFpsAndConsoleLines) {
    IConsoleManager& Console = IConsoleManager::Get();
    IConsoleVariable* MaxFps = Console.FindConsoleVariable("t.MaxFPS");
    ASSERT_NE(MaxFps, nullptr);
    EXPECT_EQ(Console.FindConsoleVariable("T.MAXFPS"), MaxFps);
    EXPECT_EQ(MaxFps->GetFloat(), 0.f);

    EXPECT_TRUE(MaxFps->Set(*FString::Printf("%g", 60.0), ECVF_SetByCode));
    EXPECT_EQ(MaxFps->GetInt(), 60);
    EXPECT_TRUE(Console.Exec("t.MaxFPS 30"));
    EXPECT_FLOAT_EQ(MaxFps->GetFloat(), 30.f);
    EXPECT_FALSE(MaxFps->Set(120.f, ECVF_SetByCode)) << "code does not override the console";
    EXPECT_FLOAT_EQ(MaxFps->GetFloat(), 30.f);

    EXPECT_TRUE(Console.Exec("scalability 1"));
    // Exec returns false for an unknown name and for a blank line, and does not create a variable
    // on the way.
    EXPECT_FALSE(Console.Exec("no.such.thing 3"));
    EXPECT_FALSE(Console.Exec("   "));
    EXPECT_EQ(Console.FindConsoleVariable("no.such.thing"), nullptr);

    int32 Seen = 0;
    IConsoleVariable* Custom = Console.RegisterConsoleVariable("test.Value", 5, "for tests");
    EXPECT_EQ(Console.RegisterConsoleVariable("TEST.value", 9, "again"), Custom) << "registering twice keeps one";
    Custom->SetOnChangedCallback([&](IConsoleVariable* V) { Seen = V->GetInt(); });
    Console.Exec("test.Value 7");
    EXPECT_EQ(Seen, 7);
    Console.Exec("test.Value 1e12");
    EXPECT_EQ(Custom->GetInt(), INT32_MAX) << "a huge value saturates";
    // A plain C++ cast of NaN to an integer is undefined, so GetInt has to give a definite value,
    // 0.
    Console.Exec("test.Value nan");
    EXPECT_EQ(Custom->GetInt(), 0);
}
