/*
 * Fills the process-wide table of GL function pointers through SDL and describes interleaved float
 * vertex layouts with it, so LoadGL must have succeeded before SetVertexLayout runs.
 */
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

void SetVertexLayout(int Stride, std::initializer_list<FVertexAttribute> Attributes, unsigned Divisor) {
    for (const FVertexAttribute& A : Attributes) {
        GL.EnableVertexAttribArray(A.Location);
        // While a buffer is bound, GL reads this last argument as a byte offset, hence the cast to
        // a pointer.
        GL.VertexAttribPointer(A.Location, A.Components, GL_FLOAT, GL_FALSE, Stride,
                               reinterpret_cast<void*>(uintptr_t(A.Offset)));
        // A Divisor of 0 leaves the attribute's existing divisor as it is.
        if (Divisor) GL.VertexAttribDivisor(A.Location, Divisor);
    }
}
