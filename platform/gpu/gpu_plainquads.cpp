#include "platform/gpu/gpu_plainquads.h"

#include "platform/gpu/gpu.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

struct GpuPlainQuads {
    SDL_Window* win = nullptr;
    SDL_GLContext ctx = nullptr;
    GLuint prog = 0, vao = 0, vbo = 0;
    int w = 0, h = 0;
};

namespace {
const char* kVs =
    "#version 330 core\nlayout(location=0) in vec4 p; layout(location=1) in vec4 c; uniform vec2 s; out vec4 vc;\n"
    "void main() { vc = c; gl_Position = vec4((p.x + 0.5) * 2.0 / s.x - 1.0, 1.0 - (p.y + 0.5) * 2.0 / s.y, p.z, 1.0); "
    "}\n";
const char* kFs = "#version 330 core\nin vec4 vc; out vec4 o; void main() { o = vc; }\n";

struct Current {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    SDL_GLContext c = SDL_GL_GetCurrentContext();
    ~Current()
    {
        if (w && c)
            SDL_GL_MakeCurrent(w, c);
    }
};
} // namespace

GpuPlainQuads* gpu_PlainQuadsCreate(int width, int height)
{
    Current keep;
    SDL_Window* win = static_cast<SDL_Window*>(gpu_CreateHiddenWindow(width, height));
    if (!win)
        return nullptr;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        SDL_DestroyWindow(win);
        return nullptr;
    }
    GpuPlainQuads* q = new GpuPlainQuads;
    q->win = win;
    q->ctx = ctx;
    q->w = width;
    q->h = height;
    SDL_GL_MakeCurrent(win, ctx);
    GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vs, 1, &kVs, nullptr);
    glShaderSource(fs, 1, &kFs, nullptr);
    glCompileShader(vs);
    glCompileShader(fs);
    q->prog = glCreateProgram();
    glAttachShader(q->prog, vs);
    glAttachShader(q->prog, fs);
    glLinkProgram(q->prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glGenVertexArrays(1, &q->vao);
    glBindVertexArray(q->vao);
    glGenBuffers(1, &q->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, q->vbo);
    glBufferData(GL_ARRAY_BUFFER, 1600 * 40, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 40, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 40, reinterpret_cast<void*>(16));
    glUseProgram(q->prog);
    glUniform2f(glGetUniformLocation(q->prog, "s"), float(width), float(height));
    glViewport(0, 0, width, height);
    return q;
}

void gpu_PlainQuadsDraw(GpuPlainQuads* q, const void* vertices, int count)
{
    if (!q)
        return;
    Current keep;
    SDL_GL_MakeCurrent(q->win, q->ctx);
    const char* v = static_cast<const char*>(vertices);
    GLint pos = 0;
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < count; i++) {
        // Append like a dynamic buffer does, starting over when it is full.
        if (pos + 4 > 1600) {
            glBufferData(GL_ARRAY_BUFFER, 1600 * 40, nullptr, GL_DYNAMIC_DRAW);
            pos = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, pos * 40, 160, v + size_t(i) * 160);
        glDrawArrays(GL_TRIANGLE_STRIP, pos, 4);
        pos += 4;
    }
    unsigned char px[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

void gpu_PlainQuadsDestroy(GpuPlainQuads* q)
{
    if (!q)
        return;
    {
        Current keep;
        SDL_GL_MakeCurrent(q->win, q->ctx);
        glDeleteBuffers(1, &q->vbo);
        glDeleteVertexArrays(1, &q->vao);
        glDeleteProgram(q->prog);
        SDL_GL_MakeCurrent(q->win, nullptr);
        SDL_GL_DeleteContext(q->ctx);
    }
    SDL_DestroyWindow(q->win);
    delete q;
}
