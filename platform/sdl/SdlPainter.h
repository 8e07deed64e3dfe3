#pragma once
// Draws a scene's tree on an SDL renderer in canvas coordinates (1280x720): images
// (colour, picture file or drawn card), labels in DejaVu Sans, button looks
// (normal, hover, pressed, disabled, focused), toggles and the prize wheel. One
// painter per renderer: it caches that renderer's textures.

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "platform/Geometry.h"

namespace engine {

class GameObject;
class Scene;
struct Sprite;

class SdlPainter {
public:
    SdlPainter(SDL_Renderer* renderer, std::filesystem::path assets);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    void Paint(const Scene& scene);
    void PaintNotice(const std::string& message);
    // False when the font could not be opened (labels are then not drawn).
    bool HasFont() const { return !mFontPath.empty(); }
    static std::filesystem::path FindFont(bool bold);

private:
    void PaintObject(const GameObject& object);
    void FillRect(const Rect& r, Color c);
    void Outline(const Rect& r, Color c, int thickness);
    void DrawText(const std::string& text, const Rect& r, int size, Color color, int align, bool bold);
    void DrawSprite(const Sprite& sprite, const Rect& r, Color tint);
    void DrawWheel(const GameObject& object, const Rect& r);
    TTF_Font* Font(int size, bool bold);
    SDL_Texture* TextTexture(const std::string& text, int size, Color color, int align, bool bold, int wrap, int& w,
                             int& h);
    SDL_Texture* FileTexture(const std::string& path);

    SDL_Renderer* mRenderer;
    std::filesystem::path mAssets;
    std::filesystem::path mFontPath, mBoldPath;
    std::map<std::pair<int, bool>, TTF_Font*> mFonts;
    struct TextEntry {
        SDL_Texture* texture;
        int w, h;
    };
    std::map<std::tuple<std::string, int, std::uint32_t, int, bool, int>, TextEntry> mTexts;
    std::map<std::string, SDL_Texture*> mFiles;
};

}  // namespace engine
