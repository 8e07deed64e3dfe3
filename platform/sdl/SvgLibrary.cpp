#include "platform/sdl/SvgLibrary.h"

#include <dlfcn.h>

namespace engine {

namespace {

struct Opened {
    SvgLibrary library;
    bool ok = false;
    std::string error;
};

Opened Open() {
    Opened o;
    // The run-time name of the package's library; its own dependencies
    // (cairo, GIO, GLib) come with it, and dlsym finds their functions too.
    void* handle = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        o.error = std::string("cannot open librsvg: ") + (why ? why : "not found");
        return o;
    }
#define VANTOREL_SVG_LOOKUP(member, symbol)                                                   \
    o.library.member = reinterpret_cast<decltype(o.library.member)>(dlsym(handle, #symbol)); \
    if (!o.library.member) {                                                                  \
        o.error = "librsvg lacks " #symbol;                                                   \
        return o;                                                                             \
    }
    VANTOREL_SVG_FUNCTIONS(VANTOREL_SVG_LOOKUP)
#undef VANTOREL_SVG_LOOKUP
    o.ok = true;
    return o;
}

}  // namespace

const SvgLibrary* SvgLibrary::Get(std::string* error) {
    static const Opened opened = Open();  // never closed: decks live until exit
    if (error) *error = opened.error;
    return opened.ok ? &opened.library : nullptr;
}

}  // namespace engine
