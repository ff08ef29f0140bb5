// Modules by name: loaded once on request, found while loaded, shut down in reverse order.
#include <gtest/gtest.h>

#include "engine/core/ModuleManager.h"

namespace {
// Shared by all test modules, so that the order of starts and stops across them can be compared as
// one list.
TArray<FString> Events;

class FTestModule : public IModuleInterface {
public:
    explicit FTestModule(FString InName) : Name(std::move(InName)) {}
    void StartupModule() override { Events.Add("start " + Name); }
    void ShutdownModule() override { Events.Add("stop " + Name); }
    FString Name;
};
}  // namespace

TEST(ModuleManager, LoadsOnceFindsWhileLoadedAndShutsDownInReverse) {
    FModuleManager& Manager = FModuleManager::Get();
    // The manager is a singleton and may still hold modules from earlier. They are unloaded before
    // Events is emptied, because a test module's shutdown would add to it.
    Manager.UnloadAllModules();
    Events.Empty();
    Manager.RegisterModule("TestFirst", [] { return std::make_unique<FTestModule>("first"); });
    Manager.RegisterModule("TestSecond", [] { return std::make_unique<FTestModule>("second"); });
    // The name is already taken, so this factory must be ignored; the check for the name "first"
    // below would reveal a replacement.
    Manager.RegisterModule("TestFirst", [] { return std::make_unique<FTestModule>("impostor"); });

    EXPECT_FALSE(Manager.IsModuleLoaded("TestFirst"));
    // Looking a module up does not load it, so a registered name still gives null here.
    EXPECT_EQ(FModuleManager::GetModulePtr<FTestModule>("TestFirst"), nullptr);
    IModuleInterface* First = Manager.LoadModule("TestFirst");
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Manager.LoadModule("testfirst"), First);  // names ignore case, and it loads once
    EXPECT_EQ(FModuleManager::GetModulePtr<FTestModule>("TestFirst")->Name, "first");
    EXPECT_NE(Manager.LoadModule("TestSecond"), nullptr);
    EXPECT_EQ(Manager.LoadModule("NoSuchModule"), nullptr);
    EXPECT_FALSE(Manager.IsModuleLoaded("NoSuchModule"));

    Manager.UnloadAllModules();
    EXPECT_FALSE(Manager.IsModuleLoaded("TestFirst"));
    // One "start first" despite two load calls, and the stops mirror the starts.
    EXPECT_EQ(Events, (TArray<FString>{"start first", "start second", "stop second", "stop first"}));
}
