/*
 * Looks up the OpenGL functions by name and builds shader programs through the resulting table.
 * Load must succeed with a context current before BuildGLProgram is called, since the calls go
 * through its pointers unchecked. Each failure is logged and gives false or 0, with the shaders
 * and program made so far deleted.
 */
#include "platform/gl/TGLApi.h"

#include <SDL.h>

#include "engine/util/Log.h"
#include "engine/util/StartupTimes.h"

bool TGLApi::Load()
{
#define QM_GL_LOAD(type, name, symbol)                                            \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#symbol));                \
    if (!name) {                                                                  \
        LogError("gl: missing entry point %s", #symbol);                          \
        return false;                                                             \
    }
    // Stops at the first missing symbol: members of earlier rows stay set, later ones keep their
    // old value.
    QM_GL_FUNCTIONS(QM_GL_LOAD)
#undef QM_GL_LOAD
    return true;
}

static GLuint CompileShader(const TGLApi& gl, GLenum type, const char* source)
{
    GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        LogError("gl: shader does not compile: %s", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint BuildGLProgram(const TGLApi& gl, const char* vertexSource, const char* fragmentSource,
                      const char* const* attributes, int attributeCount)
{
    TStartupScope timed(kStartupShaders);
    GLuint vs = CompileShader(gl, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = CompileShader(gl, GL_FRAGMENT_SHADER, fragmentSource);
    // Both shaders are compiled before this test, so errors in both are logged in one run.
    if (!vs || !fs) {
        if (vs)
            gl.DeleteShader(vs);
        if (fs)
            gl.DeleteShader(fs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    // The array index becomes the location, and a binding counts only for a later link.
    for (int i = 0; i < attributeCount; ++i)
        gl.BindAttribLocation(program, static_cast<GLuint>(i), attributes[i]);
    gl.LinkProgram(program);
    // An attached shader is only marked for deletion and goes away with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof(log), nullptr, log);
        LogError("gl: shader program does not link: %s", log);
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}
