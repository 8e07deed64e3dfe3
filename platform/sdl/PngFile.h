#pragma once
// PNG pictures to and from SDL surfaces: the game's pictures, the browser's deck
// pictures and the screenshots. PNG is the only format the game reads, so one
// small decoder compiled in stands in for a library of every format (and its
// dozen shared libraries loaded before the first frame).

#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// The picture as RGB24 when it has no alpha (grey ones too), RGBA32 otherwise;
// null and why when it is not a PNG it can read. Safe on any thread.
SDL_Surface* DecodePng(const void* data, std::size_t size, std::string& error);
SDL_Surface* LoadPng(const std::filesystem::path& file, std::string& error);  // why, without the path

// Writes the surface as an RGBA PNG (RGB when its format has no alpha); false and
// why (with the path) when it cannot.
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

}  // namespace engine
