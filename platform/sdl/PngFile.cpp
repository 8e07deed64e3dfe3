/*
 * Turns PNG bytes into SDL surfaces and surfaces into PNG files, with the stb single-header
 * libraries compiled into this unit. LoadPng reads a file into memory and passes it to DecodePng;
 * SavePng brings the surface to a byte order stb understands and streams the result to a file. The
 * libraries' memory comes from SDL's allocator, so buffers can pass between stb, SDL and the zlib
 * hook. The macros must stand before the two includes to have an effect.
 */
#include "platform/sdl/PngFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <algorithm>
#include <fstream>

#ifndef __EMSCRIPTEN__
#include <zlib.h>

namespace {
// zlib packs the pictures a quarter to a third smaller than stb's own deflate
// (screenshots, the browser's deck pictures); the browser build has no zlib.
unsigned char* ZlibCompress(const unsigned char* data, int size, int* outSize, int quality) {
    // The worst-case size, so compress2 cannot run out of room; the call then replaces it with the
    // length really used.
    uLongf bound = compressBound(static_cast<uLong>(size));
    auto* out = static_cast<unsigned char*>(SDL_malloc(bound));
    if (out && compress2(out, &bound, data, static_cast<uLong>(size), quality > 9 ? 9 : quality) == Z_OK) {
        *outSize = static_cast<int>(bound);
        return out;
    }
    SDL_free(out);
    // Null makes stb's encoder give up, which SavePng reports as a picture it cannot encode.
    return nullptr;
}
}  // namespace
#define STBIW_ZLIB_COMPRESS ZlibCompress
#endif

// The decoder's pixels are handed to the surface, which frees them with SDL_free.
#define STBI_MALLOC SDL_malloc
// stb_image accepts replacements for malloc, realloc and free only as a full set.
#define STBI_REALLOC SDL_realloc
#define STBI_FREE SDL_free
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
// The writer has its own set. It releases the buffer of ZlibCompress through STBIW_FREE, so this
// must match the SDL_malloc there.
#define STBIW_MALLOC SDL_malloc
#define STBIW_REALLOC SDL_realloc
#define STBIW_FREE SDL_free
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

SDL_Surface* DecodePng(const void* data, std::size_t size, std::string& error) {
    // stb takes the length as an int; a larger size would be cut off by the cast below.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        error = "too large";
        return nullptr;
    }
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // Reads just the header, because the channel count decides the layout to ask for before
    // anything is decoded.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
        error = stbi_failure_reason();
        return nullptr;
    }
    // Without alpha (grey or colour), three bytes a pixel; with it, four.
    const int want = channels == 1 || channels == 3 ? 3 : 4;
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, want);
    if (!pixels) {
        error = stbi_failure_reason();
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, w, h, want * 8, w * want, want == 3 ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        // No surface took the pixels over, so they are freed here.
        SDL_free(pixels);
        return nullptr;
    }
    // SDL marks surfaces made from foreign pixels with this flag and leaves those pixels alone
    // when freeing. Without clearing it, each decoded picture would leak.
    s->flags &= ~static_cast<Uint32>(SDL_PREALLOC);  // the surface owns the pixels now
    return s;
}

SDL_Surface* LoadPng(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    // Opened at its end, so the position is the file's size; -1 stands for a file that did not
    // open, and the max below keeps that from becoming a huge allocation.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)), '\0');
    in.seekg(0);
    if (size < 0 || !in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        error = std::string("cannot read it: ") + std::strerror(errno);
        return nullptr;
    }
    // Reading zero bytes succeeds, so an empty file gets past the check above and needs its own
    // message.
    if (bytes.empty()) {
        error = "an empty file";
        return nullptr;
    }
    return DecodePng(bytes.data(), bytes.size(), error);
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    const bool alpha = SDL_ISPIXELFORMAT_ALPHA(surface->format->format);
    const Uint32 format = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    // A surface already in the right format is used as it is; otherwise a converted copy is made,
    // which must be freed below while the caller's surface must not.
    SDL_Surface* bytes = surface->format->format == format ? surface : SDL_ConvertSurfaceFormat(surface, format, 0);
    if (!bytes) {
        error = SDL_GetError();
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    bool encoded = false;
    if (out) {
        const auto write = [](void* stream, void* data, int size) {
            static_cast<std::ofstream*>(stream)->write(static_cast<const char*>(data), size);
        };
        if (SDL_MUSTLOCK(bytes)) SDL_LockSurface(bytes);
        encoded = stbi_write_png_to_func(write, &out, bytes->w, bytes->h, alpha ? 4 : 3, bytes->pixels, bytes->pitch);
        if (SDL_MUSTLOCK(bytes)) SDL_UnlockSurface(bytes);
        // Closing flushes what is still buffered, so a write that fails this late, as on a full
        // disk, shows in the test of the stream below.
        out.close();
    }
    // Saved now, since freeing the surface could change errno before the message is built.
    const int err = errno;
    if (bytes != surface) SDL_FreeSurface(bytes);
    if (!out) {
        error = "cannot write " + file.string() + ": " + std::strerror(err);
        return false;
    }
    if (!encoded) error = "cannot encode " + file.string();
    return encoded;
}

}  // namespace engine
