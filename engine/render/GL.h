// OpenGL 3.3 core entry points, loaded at run time through SDL_GL_GetProcAddress once a context is current.
// Only the functions the renderer calls are listed; call them as GL.<Name>(...) after LoadGL() succeeded.
#pragma once

#include <GL/glcorearb.h>

#include <cstdint>
#include <initializer_list>

// One line per function: the name without its "gl" prefix and its pointer type.
#define ICEBOUND_GL_FUNCTIONS(X)                                 \
    X(GetString, PFNGLGETSTRINGPROC)                             \
    X(GetError, PFNGLGETERRORPROC)                               \
    X(GetIntegerv, PFNGLGETINTEGERVPROC)                         \
    X(Viewport, PFNGLVIEWPORTPROC)                               \
    X(ClearColor, PFNGLCLEARCOLORPROC)                           \
    X(ClearDepth, PFNGLCLEARDEPTHPROC)                           \
    X(Clear, PFNGLCLEARPROC)                                     \
    X(Enable, PFNGLENABLEPROC)                                   \
    X(Disable, PFNGLDISABLEPROC)                                 \
    X(BlendFunc, PFNGLBLENDFUNCPROC)                             \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)             \
    X(DepthMask, PFNGLDEPTHMASKPROC)                             \
    X(DepthFunc, PFNGLDEPTHFUNCPROC)                             \
    X(CullFace, PFNGLCULLFACEPROC)                               \
    X(StencilFunc, PFNGLSTENCILFUNCPROC)                         \
    X(StencilOp, PFNGLSTENCILOPPROC)                             \
    X(ClearStencil, PFNGLCLEARSTENCILPROC)                       \
    X(PixelStorei, PFNGLPIXELSTOREIPROC)                         \
    X(ReadPixels, PFNGLREADPIXELSPROC)                           \
    X(Finish, PFNGLFINISHPROC)                                   \
    X(Flush, PFNGLFLUSHPROC)                                     \
    X(GenTextures, PFNGLGENTEXTURESPROC)                         \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC)                   \
    X(BindTexture, PFNGLBINDTEXTUREPROC)                         \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
    X(TexImage2D, PFNGLTEXIMAGE2DPROC)                           \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC)                     \
    X(GenerateMipmap, PFNGLGENERATEMIPMAPPROC)                   \
    X(GenBuffers, PFNGLGENBUFFERSPROC)                           \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
    X(BindBuffer, PFNGLBINDBUFFERPROC)                           \
    X(BufferData, PFNGLBUFFERDATAPROC)                           \
    X(BufferSubData, PFNGLBUFFERSUBDATAPROC)                     \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
    X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
    X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)         \
    X(VertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)         \
    X(DrawArrays, PFNGLDRAWARRAYSPROC)                           \
    X(DrawElements, PFNGLDRAWELEMENTSPROC)                       \
    X(DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)     \
    X(CreateShader, PFNGLCREATESHADERPROC)                       \
    X(DeleteShader, PFNGLDELETESHADERPROC)                       \
    X(ShaderSource, PFNGLSHADERSOURCEPROC)                       \
    X(CompileShader, PFNGLCOMPILESHADERPROC)                     \
    X(GetShaderiv, PFNGLGETSHADERIVPROC)                         \
    X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC)                     \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
    X(AttachShader, PFNGLATTACHSHADERPROC)                       \
    X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)           \
    X(LinkProgram, PFNGLLINKPROGRAMPROC)                         \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
    X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
    X(UseProgram, PFNGLUSEPROGRAMPROC)                           \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
    X(Uniform1i, PFNGLUNIFORM1IPROC)                             \
    X(Uniform1f, PFNGLUNIFORM1FPROC)                             \
    X(Uniform2f, PFNGLUNIFORM2FPROC)                             \
    X(Uniform3f, PFNGLUNIFORM3FPROC)                             \
    X(Uniform4f, PFNGLUNIFORM4FPROC)                             \
    X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)

// The members are generated from the same list that LoadGL walks, so one new line in
// ICEBOUND_GL_FUNCTIONS adds both the pointer and the code that loads it. For example, X(Clear,
// PFNGLCLEARPROC) becomes a member Clear here and a lookup of "glClear" in LoadGL. Loading goes in
// list order and stops at the first absent function, so after a failed first load the entries
// before it are set while it and those after it are still null. Calling through such a null
// pointer is undefined behaviour, which is why the result of LoadGL has to be tested first.
struct FGLFunctions {
// The null default gives an entry that was not loaded a known value instead of an indeterminate
// one, also in an instance that is not global.
#define ICEBOUND_GL_MEMBER(Name, Type) Type Name = nullptr;
    // Expands to one pointer declaration for each line of the list. The helper macro is needed for
    // this expansion alone and is undefined right after it, so it does not leak into the files
    // that include this header.
    ICEBOUND_GL_FUNCTIONS(ICEBOUND_GL_MEMBER)
#undef ICEBOUND_GL_MEMBER
};

// The process-wide table; filled by LoadGL.
extern FGLFunctions GL;

// Loads every entry point from the current context; false (and the name in MissingOut) when one is absent.
bool LoadGL(const char** MissingOut = nullptr);

// One float attribute of an interleaved vertex buffer.
struct FVertexAttribute {
    // The attribute index that SetVertexLayout enables and describes. It has to equal the location
    // of the matching input in the vertex shader, otherwise the shader reads a different
    // attribute.
    unsigned Location;
    // How many floats the attribute has, from 1 to 4 as glVertexAttribPointer demands.
    // SetVertexLayout passes GL_FLOAT for the type, so the attribute takes 4 bytes for each
    // component: 3 components fill 12 bytes.
    int Components;
    // Counted from the start of one vertex, while the Stride given to SetVertexLayout is the
    // distance between vertices. With a 3-float attribute at offset 0 and a 2-float one behind it,
    // the second has offset 12 and the stride is 20.
    unsigned Offset;  // bytes into the vertex
};
// Describes the buffer bound to GL_ARRAY_BUFFER to the bound vertex array; Divisor 1 steps per instance.
void SetVertexLayout(int Stride, std::initializer_list<FVertexAttribute> Attributes, unsigned Divisor = 0);
