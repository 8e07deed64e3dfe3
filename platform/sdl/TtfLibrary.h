#pragma once
// SDL_ttf and the libraries it lays text out with (FreeType, HarfBuzz, GLib,
// Graphite, libpng), opened on first use rather than linked on the desktop:
// loaded before main they cost every start about a millisecond, and a start
// whose first frame was kept draws no text before it. The browser build links
// them in.

#include <SDL_ttf.h>

#include <string>

namespace engine {

#define VANTOREL_TTF_FUNCTIONS(X)                           \
    X(init, TTF_Init)                                       \
    X(openFont, TTF_OpenFont)                               \
    X(openFontRW, TTF_OpenFontRW)                           \
    X(closeFont, TTF_CloseFont)                             \
    X(setWrappedAlign, TTF_SetFontWrappedAlign)             \
    X(renderBlended, TTF_RenderUTF8_Blended)                \
    X(renderBlendedWrapped, TTF_RenderUTF8_Blended_Wrapped)

struct TtfLibrary {
#define VANTOREL_TTF_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
    VANTOREL_TTF_FUNCTIONS(VANTOREL_TTF_MEMBER)
#undef VANTOREL_TTF_MEMBER

    // The library, opened and started once for the process (thread-safe); null,
    // and why, when it is not installed, lacks a function or does not start.
    static const TtfLibrary* Get(std::string* error = nullptr);
};

}  // namespace engine
