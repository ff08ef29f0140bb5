/*
 * Keeps factories and live modules in two separate lists, so a name can be loaded again after
 * everything was unloaded.
 */
#include "engine/core/ModuleManager.h"

#include "engine/core/Log.h"

FModuleManager& FModuleManager::Get() {
    static FModuleManager Manager;
    return Manager;
}

void FModuleManager::RegisterModule(const FName& Name, FFactory Factory) {
    for (const auto& Entry : Factories)
        if (Entry.first == Name) return;
    Factories.Add({Name, std::move(Factory)});
}

IModuleInterface* FModuleManager::FindLoaded(const FName& Name) const {
    for (const FLoaded& Entry : Loaded)
        if (Entry.Name == Name) return Entry.Module.get();
    return nullptr;
}

IModuleInterface* FModuleManager::LoadModule(const FName& Name) {
    if (IModuleInterface* Existing = FindLoaded(Name)) return Existing;
    for (const auto& Entry : Factories) {
        if (!(Entry.first == Name)) continue;
        std::unique_ptr<IModuleInterface> Module = Entry.second();
        // A factory that returns null ends in the same warning and null result as an unknown name.
        if (!Module) break;
        IModuleInterface* Raw = Module.get();
        // Listed before StartupModule runs, so a startup that asks for its own name finds this
        // instance instead of making a second.
        Loaded.Add({Name, std::move(Module)});
        UE_LOG(LogModuleManager, Log, "Loading module %s", *Name);
        Raw->StartupModule();
        return Raw;
    }
    UE_LOG(LogModuleManager, Warning, "No module named %s", *Name);
    return nullptr;
}

bool FModuleManager::IsModuleLoaded(const FName& Name) const { return FindLoaded(Name) != nullptr; }

void FModuleManager::UnloadAllModules() {
    while (!Loaded.IsEmpty()) {
        // Taken off the list first, so a module that is shutting down is no longer found by name.
        FLoaded Last = std::move(Loaded.back());
        Loaded.pop_back();
        Last.Module->ShutdownModule();
    }
}
