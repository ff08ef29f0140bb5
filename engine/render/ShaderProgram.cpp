/*
 * Compiles a vertex and a fragment stage, links them into one GL program and remembers uniform
 * locations by name. Build comes first, with a current GL context; Use and Uniform then work on
 * its program. A failed Build leaves no program, only the error text.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/render/GL.h"

namespace {
GLuint CompileStage(GLenum Stage, const char* Source, FString& Error) {
    const GLuint Shader = GL.CreateShader(Stage);
    GL.ShaderSource(Shader, 1, &Source, nullptr);
    GL.CompileShader(Shader);
    GLint Ok = 0;
    GL.GetShaderiv(Shader, GL_COMPILE_STATUS, &Ok);
    if (!Ok) {
        char Log[2048] = {};
        GL.GetShaderInfoLog(Shader, sizeof(Log), nullptr, Log);
        Error = FString::Printf("%s shader: %s", Stage == GL_VERTEX_SHADER ? "vertex" : "fragment", Log);
        GL.DeleteShader(Shader);
        return 0;
    }
    return Shader;
}
}  // namespace

FShaderProgram::~FShaderProgram() { Release(); }

bool FShaderProgram::Build(const char* VertexSource, const char* FragmentSource,
                           std::initializer_list<std::pair<const char*, uint32>> Attributes) {
    // Cached locations belong to the old program, so they go with it before a rebuild.
    Release();
    const GLuint Vs = CompileStage(GL_VERTEX_SHADER, VertexSource, Error);
    if (!Vs) return false;
    const GLuint Fs = CompileStage(GL_FRAGMENT_SHADER, FragmentSource, Error);
    if (!Fs) {
        GL.DeleteShader(Vs);
        return false;
    }
    Program = GL.CreateProgram();
    GL.AttachShader(Program, Vs);
    GL.AttachShader(Program, Fs);
    // Bindings take effect only at the next link, so they must precede it.
    for (const auto& [Name, Location] : Attributes) GL.BindAttribLocation(Program, Location, Name);
    GL.LinkProgram(Program);
    // The attached shaders are only marked here; GL frees them with the program.
    GL.DeleteShader(Vs);
    GL.DeleteShader(Fs);
    GLint Ok = 0;
    GL.GetProgramiv(Program, GL_LINK_STATUS, &Ok);
    if (!Ok) {
        char Log[2048] = {};
        GL.GetProgramInfoLog(Program, sizeof(Log), nullptr, Log);
        Error = FString::Printf("link: %s", Log);
        Release();
        return false;
    }
    return true;
}

void FShaderProgram::Release() {
    // The destructor may run when the GL functions were never loaded, hence the pointer test.
    if (Program && GL.DeleteProgram) GL.DeleteProgram(Program);
    Program = 0;
    Locations.Empty();
}

void FShaderProgram::Use() const { GL.UseProgram(Program); }

int32 FShaderProgram::Uniform(const char* Name) {
    if (const int32* Found = Locations.Find(Name)) return *Found;
    const int32 Location = GL.GetUniformLocation(Program, Name);
    // A missing uniform is cached too, as -1, which GL's uniform setters silently ignore.
    Locations.Add(Name, Location);
    return Location;
}
