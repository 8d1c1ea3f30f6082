/*
 * Draws screen-space quads with bare GL calls in a hidden window's own context and times them.
 * Creation builds one program, one vertex buffer and an offscreen framebuffer and leaves them
 * bound in that context; drawing relies on those bindings and sets only the clear, depth and blend
 * states. Each draw call clears, uploads and draws quad by quad, then reads a pixel so that the
 * time includes the GPU's work. The calls switch contexts for themselves, and the object must be
 * destroyed through its own function, which also takes down the context and the window.
 */
#include "platform/gpu/gpu_plainquads.h"

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_device.h"

#include <chrono>

struct GpuPlainQuads {
    SDL_Window* win = nullptr;
    SDL_GLContext ctx = nullptr;
    GLuint prog = 0, vao = 0, vbo = 0;
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
};

namespace {
// Turns pixel positions into clip space with y pointing down and a half-pixel shift: at width 640,
// x = -0.5 gives -1 and x = 639.5 gives 1. The fourth component is not used; w is 1.
const char* kVs =
    "#version 330 core\nlayout(location=0) in vec4 p; layout(location=1) in vec4 c; uniform vec2 s; out vec4 vc;\n"
    "void main() { vc = c; gl_Position = vec4((p.x + 0.5) * 2.0 / s.x - 1.0, 1.0 - (p.y + 0.5) * 2.0 / s.y, p.z, 1.0); "
    "}\n";
const char* kFs = "#version 330 core\nin vec4 vc; out vec4 o; void main() { o = vc; }\n";

// GPU_CMP_ values 1..8 are GL's comparisons in the same order.
GLenum glCompare(uint32_t cmp) { return cmp >= 1 && cmp <= 8 ? GL_NEVER + (cmp - 1) : GL_ALWAYS; }

// Value 2 is GL_ONE and reaches it through the default, as do values that are not listed.
GLenum glFactor(uint32_t blend)
{
    switch (blend) {
    case 1:
        return GL_ZERO;
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_SRC_COLOR;
    case 5:
        return GL_SRC_ALPHA;
    case 6:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
        return GL_DST_ALPHA;
    case 8:
        return GL_ONE_MINUS_DST_ALPHA;
    case 9:
        return GL_DST_COLOR;
    case 10:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

} // namespace

GpuPlainQuads* gpu_PlainQuadsCreate(int width, int height)
{
    gpu_internal::KeepCurrentContext keep;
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
    // Room for 1600 vertices of 40 bytes, which is 400 quads; gpu_PlainQuadsDraw counts with the
    // same two numbers.
    glBufferData(GL_ARRAY_BUFFER, 1600 * 40, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 40, nullptr);
    glEnableVertexAttribArray(1);
    // The colour lies behind the four position floats, at byte 16. GL_BGRA as the size reads its
    // bytes in D3D's colour order, and GL allows that only with normalized values.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 40, reinterpret_cast<void*>(16));
    glUseProgram(q->prog);
    glUniform2f(glGetUniformLocation(q->prog, "s"), float(width), float(height));
    // The device draws into a colour texture with a depth-stencil buffer, not the window.
    glGenTextures(1, &q->color);
    glBindTexture(GL_TEXTURE_2D, q->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &q->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, q->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &q->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, q->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, q->color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, q->depth);
    glViewport(0, 0, width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gpu_PlainQuadsDestroy(q);
        return nullptr;
    }
    return q;
}

double gpu_PlainQuadsDraw(GpuPlainQuads* q, const void* vertices, int count, const GpuPlainStates& states)
{
    if (!q)
        return 0;
    gpu_internal::KeepCurrentContext keep;
    SDL_GL_MakeCurrent(q->win, q->ctx);
    // The clock starts after the context switch, and the elapsed time is computed before keep goes
    // out of scope, so neither switch is in it.
    const auto t0 = std::chrono::steady_clock::now();
    const char* v = static_cast<const char*>(vertices);
    GLint pos = 0;
    // glClear obeys the depth mask, which an earlier call with zWrite off left closed.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (states.zEnable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCompare(states.zFunc));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(states.zWrite ? GL_TRUE : GL_FALSE);
    if (states.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(glFactor(states.srcBlend), glFactor(states.destBlend));
    } else {
        glDisable(GL_BLEND);
    }
    for (int i = 0; i < count; i++) {
        // Append like a dynamic buffer does, starting over (a fresh store) when it is full.
        if (pos + 4 > 1600) {
            glBufferData(GL_ARRAY_BUFFER, 1600 * 40, nullptr, GL_DYNAMIC_DRAW);
            pos = 0;
        }
        // Four vertices of 40 bytes make 160 a quad, and they are drawn as a strip, so the caller
        // gives them in strip order. size_t keeps the source offset from overflowing int at large
        // counts.
        glBufferSubData(GL_ARRAY_BUFFER, pos * 40, 160, v + size_t(i) * 160);
        glDrawArrays(GL_TRIANGLE_STRIP, pos, 4);
        pos += 4;
    }
    unsigned char px[4];
    // Reading a pixel makes the CPU wait until the draws before it are finished; otherwise only
    // the time to queue them would be measured.
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void gpu_PlainQuadsDestroy(GpuPlainQuads* q)
{
    if (!q)
        return;
    {
        // The inner block ends keep's life before the window is destroyed. The GL objects go while
        // their context is current, and the context is unbound before it is deleted.
        gpu_internal::KeepCurrentContext keep;
        SDL_GL_MakeCurrent(q->win, q->ctx);
        glDeleteFramebuffers(1, &q->fbo);
        glDeleteRenderbuffers(1, &q->depth);
        glDeleteTextures(1, &q->color);
        glDeleteBuffers(1, &q->vbo);
        glDeleteVertexArrays(1, &q->vao);
        glDeleteProgram(q->prog);
        SDL_GL_MakeCurrent(q->win, nullptr);
        SDL_GL_DeleteContext(q->ctx);
    }
    SDL_DestroyWindow(q->win);
    delete q;
}
