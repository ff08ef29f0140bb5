// Engine modules loaded by name ("PixelStreaming2"): a module registers a factory under its name;
// LoadModule makes it and runs its StartupModule once; UnloadAllModules shuts the loaded ones down
// in the reverse order of loading (the main loop does it at exit). Game thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/String.h"

class IModuleInterface {
public:
    virtual ~IModuleInterface() = default;
    virtual void StartupModule() {}
    virtual void ShutdownModule() {}
};

class FModuleManager {
public:
    using FFactory = std::function<std::unique_ptr<IModuleInterface>()>;

    static FModuleManager& Get();

    // A second registration under the same name keeps the first.
    void RegisterModule(const FName& Name, FFactory Factory);
    // The loaded module, loading it first when needed; null for a name nobody registered.
    IModuleInterface* LoadModule(const FName& Name);
    bool IsModuleLoaded(const FName& Name) const;
    // The loaded module as T (the type its factory makes), or null when it is not loaded.
    template <typename T>
    static T* GetModulePtr(const FName& Name) {
        return static_cast<T*>(Get().FindLoaded(Name));
    }
    void UnloadAllModules();

private:
    IModuleInterface* FindLoaded(const FName& Name) const;

    struct FLoaded {
        FName Name;
        std::unique_ptr<IModuleInterface> Module;
    };
    TArray<std::pair<FName, FFactory>> Factories;
    TArray<FLoaded> Loaded;  // in loading order
};
