/*
 * Turns one list of name and type pairs into a set of global function pointers in tp::gl, called
 * like ordinary functions, as in gl::Viewport(0, 0, w, h). The list is a macro that takes another
 * macro, so a single table can be expanded once for declarations here and again wherever the same
 * set is needed. The pointers are shared by all code that includes this header. They may be called
 * only after load has returned true, with the GL context that was current at that time still in
 * use, because some platforms hand out addresses that belong to one context.
 */
#pragma once
// Internal: the OpenGL entry points the renderer uses, loaded at run time
// through the window system's lookup. Only calls in the OpenGL ES 3.0 subset appear here, so the same
// code runs on a GLES 3 context.

#include <GL/glcorearb.h>

#include <functional>

namespace tp::gl {

// Each entry pairs the function's pointer type from glcorearb.h with its name less the gl prefix,
// so X(PFNGLCLEARPROC, Clear) stands for glClear. The lookup hands back a plain void*, so nothing
// checks that type and name belong together, and a wrong pair would call the driver with the wrong
// signature. Lines are joined by their trailing backslashes: a line comment inside the list would
// swallow all the entries after it. The macro stays defined after this header so that it can be
// expanded again.
#define TP_GL_FUNCTIONS(X)                                                                       \
    X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLCLEARPROC, Clear) X(PFNGLCLEARCOLORPROC, ClearColor)   \
    X(PFNGLENABLEPROC, Enable) X(PFNGLDISABLEPROC, Disable) X(PFNGLCULLFACEPROC, CullFace)       \
    X(PFNGLFRONTFACEPROC, FrontFace) X(PFNGLDEPTHFUNCPROC, DepthFunc)                            \
    X(PFNGLDEPTHMASKPROC, DepthMask) X(PFNGLBLENDFUNCPROC, BlendFunc) X(PFNGLSCISSORPROC, Scissor) \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                             \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset) X(PFNGLCOLORMASKPROC, ColorMask)                    \
    X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer) X(PFNGLBUFFERDATAPROC, BufferData)                        \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)        \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                         \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor) X(PFNGLCREATESHADERPROC, CreateShader)  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)              \
    X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)          \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)              \
    X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog) X(PFNGLDELETESHADERPROC, DeleteShader)      \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram) X(PFNGLUSEPROGRAMPROC, UseProgram)                  \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM1IPROC, Uniform1i)          \
    X(PFNGLUNIFORM1FPROC, Uniform1f) X(PFNGLUNIFORM2FPROC, Uniform2f)                            \
    X(PFNGLUNIFORM3FPROC, Uniform3f) X(PFNGLUNIFORM4FVPROC, Uniform4fv) X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)              \
    X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLDELETETEXTURESPROC, DeleteTextures)              \
    X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLTEXIMAGE2DPROC, TexImage2D)                      \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri) X(PFNGLACTIVETEXTUREPROC, ActiveTexture)            \
    X(PFNGLPIXELSTOREIPROC, PixelStorei) X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                       \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                   \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers) \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                               \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                   \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer) X(PFNGLDRAWBUFFERSPROC, DrawBuffers)            \
    X(PFNGLREADBUFFERPROC, ReadBuffer) X(PFNGLDRAWELEMENTSPROC, DrawElements)                    \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced) X(PFNGLDRAWARRAYSPROC, DrawArrays)  \
    X(PFNGLREADPIXELSPROC, ReadPixels) X(PFNGLGETERRORPROC, GetError)                            \
    X(PFNGLGETSTRINGPROC, GetString) X(PFNGLGETINTEGERVPROC, GetIntegerv) X(PFNGLFINISHPROC, Finish)

// Expands Clear to "extern PFNGLCLEARPROC Clear;". This is a declaration only, so each pointer
// needs exactly one definition in one source file, or the program will not link.
#define TP_GL_DECLARE(type, name) extern type name;
// No semicolon follows, since each expansion brings its own.
TP_GL_FUNCTIONS(TP_GL_DECLARE)
#undef TP_GL_DECLARE

// Loads every entry point from the current context through `lookup`; false
// with the missing name in `missing`.
bool load(const std::function<void*(const char*)>& lookup, const char** missing);

}  // namespace tp::gl
