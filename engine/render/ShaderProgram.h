// A linked GLSL 330 program with cached uniform locations.
#pragma once

#include <initializer_list>
#include <utility>

#include "engine/core/Containers.h"
#include "engine/core/String.h"

class FShaderProgram {
public:
    FShaderProgram() = default;
    ~FShaderProgram();
    FShaderProgram(const FShaderProgram&) = delete;
    FShaderProgram& operator=(const FShaderProgram&) = delete;

    // Attributes are bound to the given locations before linking. False with GetError() on failure.
    bool Build(const char* VertexSource, const char* FragmentSource,
               std::initializer_list<std::pair<const char*, uint32>> Attributes);
    void Release();
    void Use() const;
    int32 Uniform(const char* Name);
    uint32 GetHandle() const { return Program; }
    const FString& GetError() const { return Error; }

private:
    uint32 Program = 0;
    TMap<FString, int32> Locations;
    FString Error;
};
