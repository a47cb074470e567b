#pragma once
// The one place that pulls in the OpenGL entry points (libepoxy resolves them at run time,
// so the same binary works with GLX, EGL and offscreen contexts).
#include <epoxy/gl.h>

namespace wf::gl {
// True while a GL context is current on the main thread. GPU objects freed without one
// (static caches at exit, headless runs) just forget their names.
inline bool& ContextAliveFlag() {
    static bool alive = false;
    return alive;
}
inline bool ContextAlive() { return ContextAliveFlag(); }
// Grows each time a context is created: GPU names made under an older one are stale (tests
// and tools may open several contexts one after the other in one process).
inline unsigned& GenerationRef() {
    static unsigned g = 0;
    return g;
}
inline unsigned Generation() { return GenerationRef(); }
// Work done on the GPU side besides drawing, counted since the start: the frame log tells
// from the difference which frames built a program or uploaded a texture or mesh.
struct WorkCounters {
    unsigned programs = 0;
    unsigned programsCompiled = 0;  // of those, built from their source (the rest came from the cache)
    unsigned textureUploads = 0;
    unsigned meshUploads = 0;
};
inline WorkCounters& Work() {
    static WorkCounters w;
    return w;
}
}  // namespace wf::gl
