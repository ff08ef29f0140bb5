#include "engine/render/GL.h"

#include <SDL2/SDL.h>

FGLFunctions GL;

bool LoadGL(const char** MissingOut) {
#define ICEBOUND_GL_LOAD(Name, Type)                                     \
    GL.Name = reinterpret_cast<Type>(SDL_GL_GetProcAddress("gl" #Name)); \
    if (!GL.Name) {                                                      \
        if (MissingOut) *MissingOut = "gl" #Name;                        \
        return false;                                                    \
    }
    ICEBOUND_GL_FUNCTIONS(ICEBOUND_GL_LOAD)
#undef ICEBOUND_GL_LOAD
    return true;
}
