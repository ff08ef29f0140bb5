// A shared offscreen GL context for the rendered tests; the tests skip when none can be made.
#pragma once

#include <gtest/gtest.h>

#include "engine/render/RenderContext.h"

inline FRenderContext* GetTestRenderContext() {
    static FRenderContext* Context = [] {
        auto* C = new FRenderContext;
        FWindowSettings Settings;
        Settings.Width = 320;
        Settings.Height = 180;
        Settings.bVisible = false;
        return C->Init(Settings) ? C : nullptr;
    }();
    return Context;
}

#define REQUIRE_RENDER_CONTEXT(Var)               \
    FRenderContext* Var = GetTestRenderContext(); \
    if (!Var) GTEST_SKIP() << "no OpenGL context can be created here"
