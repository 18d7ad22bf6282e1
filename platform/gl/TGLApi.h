/*
 * Keeps a single list of OpenGL functions and derives from it both the struct of pointers and the
 * code that fills it. QM_GL_FUNCTIONS takes the name of a three-argument macro and applies it to
 * each row: the pointer type, the member's name and the GL symbol. TGLApi expands the list into
 * members, and Load expands it again into lookups, so one new row adds a function to both and they
 * cannot drift apart. A table is usable once its Load has returned true; BuildGLProgram then takes
 * it by const reference and makes its GL calls through it.
 */
#pragma once
#include <GL/glcorearb.h>

// The OpenGL 3.3 core entry points the engine uses, loaded from the current
// context through SDL (which finds them with GLX or EGL alike).
#define QM_GL_FUNCTIONS(X)                                                   \
    X(PFNGLGETERRORPROC, GetError, glGetError)                               \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                            \
    X(PFNGLENABLEPROC, Enable, glEnable)                                     \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                  \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                               \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                  \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                         \
    X(PFNGLCLEARPROC, Clear, glClear)                                        \
    X(PFNGLFINISHPROC, Finish, glFinish)                                     \
    X(PFNGLFENCESYNCPROC, FenceSync, glFenceSync)                            \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync, glClientWaitSync)             \
    X(PFNGLDELETESYNCPROC, DeleteSync, glDeleteSync)                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)    \
    X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc)                            \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                      \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                         \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                      \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)             \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                      \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                         \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, glTexSubImage2D)                \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage, glGetTexImage)                      \
    X(PFNGLGENSAMPLERSPROC, GenSamplers, glGenSamplers)                      \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers, glDeleteSamplers)             \
    X(PFNGLBINDSAMPLERPROC, BindSampler, glBindSampler)                      \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri, glSamplerParameteri)    \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)          \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers) \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)          \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus) \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                   \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                   \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                      \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                   \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation) \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                      \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)    \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation) \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)       \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv)                         \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                            \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                            \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)          \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays) \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)          \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                         \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                         \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                         \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer) \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                         \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                   \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex, glDrawElementsBaseVertex) \
    X(PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC, DrawRangeElementsBaseVertex, glDrawRangeElementsBaseVertex) \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange, glMapBufferRange)             \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer, glUnmapBuffer)

// One table per user; filled by Load while a context is current.
struct TGLApi {
// Turns one row into one member: X(PFNGLENABLEPROC, Enable, glEnable) becomes PFNGLENABLEPROC
// Enable = nullptr; and a call through a table named gl reads gl.Enable(...). The semicolon
// belongs to the macro because the list puts no separator between its rows. The symbol argument
// has no part in the member but must stay, as each row passes three. The type in a row has to be
// the one for its symbol: Load casts the looked-up address to it, and the compiler cannot notice a
// mismatch. Until Load sets it, a member is null and must not be called.
#define QM_GL_MEMBER(type, name, symbol) type name = nullptr;
    // The members follow the order of the rows, which is also the order of Load's lookups. They
    // are plain pointers, so copying a filled table gives a second usable one, and destroying a
    // table frees no GL object: textures, buffers and programs are deleted by explicit calls made
    // while the table still exists. Removing a row makes any use of that member a compile error.
    // Adding one makes the function a requirement, since Load then fails wherever its lookup gives
    // null, even if nothing calls it.
    QM_GL_FUNCTIONS(QM_GL_MEMBER)
#undef QM_GL_MEMBER

    // False (with one message) when an entry point is missing.
    bool Load();
};

// Compiles and links a vertex and a fragment shader; 0 (with the log on
// standard error) on failure. Attribute locations are bound by name in order.
GLuint BuildGLProgram(const TGLApi& gl, const char* vertexSource, const char* fragmentSource,
                      const char* const* attributes, int attributeCount);
