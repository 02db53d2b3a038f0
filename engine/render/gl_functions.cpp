/*
 * Defines the entry point pointers as null and fills them from one macro list, so declaration,
 * definition and loading stay in step.
 */
#include "engine/render/gl_functions.h"

namespace tp::gl {

#define TP_GL_DEFINE(type, name) type name = nullptr;
TP_GL_FUNCTIONS(TP_GL_DEFINE)
#undef TP_GL_DEFINE

bool load(const std::function<void*(const char*)>& lookup, const char** missing) {
// Stops at the first null, leaving earlier pointers set; an empty lookup fails at glViewport.
#define TP_GL_LOAD(type, name)                                                  \
    name = reinterpret_cast<type>(lookup ? lookup("gl" #name) : nullptr);        \
    if (!name) {                                                                \
        if (missing) *missing = "gl" #name;                                     \
        return false;                                                           \
    }
    TP_GL_FUNCTIONS(TP_GL_LOAD)
#undef TP_GL_LOAD
    return true;
}

}  // namespace tp::gl
