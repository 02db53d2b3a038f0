// Linked into the test programs that open GL windows. System libraries keep
// some allocations for the life of the process (SDL's D-Bus connection, the
// Mesa GL driver's caches); they are not leaks of ours.
// The GL libraries are pinned in memory so that, once SDL closes them, the
// leak checker can still name them and the list below applies.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n";
}

namespace {
const bool pinned = [] {
    for (const char* lib : {"libGL.so.1", "libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0", "libglapi.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();
}  // namespace
