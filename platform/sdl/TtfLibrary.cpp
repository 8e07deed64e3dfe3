/*
 * Fills a table of SDL_ttf function pointers, by symbol lookup on the desktop and by direct
 * address in the browser build, then starts the library through that table. Open stops at the
 * first step that fails and returns the reason as text; Get keeps that one outcome, good or bad,
 * for all its callers.
 */
#include "platform/sdl/TtfLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {

namespace {

struct Opened {
    TtfLibrary library;
    bool ok = false;
    std::string error;
};

Opened Open() {
    Opened o;
#ifdef __EMSCRIPTEN__
#define VANTOREL_TTF_LINKED(member, symbol) o.library.member = &::symbol;
    VANTOREL_TTF_FUNCTIONS(VANTOREL_TTF_LINKED)
#undef VANTOREL_TTF_LINKED
#else
    // The run-time name of the package's library; its own dependencies come with it.
    void* handle = dlopen("libSDL2_ttf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so one call's result is kept and then tested.
        const char* why = dlerror();
        o.error = std::string("cannot open SDL_ttf: ") + (why ? why : "not found");
        return o;
    }
// Stops at the first absent symbol, for example with "SDL_ttf lacks TTF_OpenFont", so a table with
// null entries is never marked ok.
#define VANTOREL_TTF_LOOKUP(member, symbol)                                                   \
    o.library.member = reinterpret_cast<decltype(o.library.member)>(dlsym(handle, #symbol)); \
    if (!o.library.member) {                                                                  \
        o.error = "SDL_ttf lacks " #symbol;                                                   \
        return o;                                                                             \
    }
    VANTOREL_TTF_FUNCTIONS(VANTOREL_TTF_LOOKUP)
#undef VANTOREL_TTF_LOOKUP
#endif
    if (o.library.init() != 0) {
        o.error = std::string("cannot start SDL_ttf: ") + SDL_GetError();
        return o;
    }
    o.ok = true;
    return o;
}

}  // namespace

// A failed open is remembered too: later calls return null with the same text and do not try
// again. On success `error` is set to an empty string.
const TtfLibrary* TtfLibrary::Get(std::string* error) {
    // Never closed nor quit: fonts may live until the process ends.
    static const Opened opened = Open();
    if (error) *error = opened.error;
    return opened.ok ? &opened.library : nullptr;
}

}  // namespace engine
