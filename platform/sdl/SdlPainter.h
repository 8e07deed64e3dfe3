#pragma once
// Draws a scene's tree on an SDL renderer in canvas coordinates (1280x720): images
// (colour, picture file or drawn card), labels in DejaVu Sans, button looks
// (normal, hover, pressed, disabled, focused), toggles and the prize wheel.
// Playing cards show the card deck's pictures at the pixel size of their slot.
// A frame is first listed, then drawn: a list equal to the last one drawn needs
// no drawing. One painter per renderer: it caches that renderer's textures.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Sprite.h"

namespace engine {

class CardArt;
class DrawnCards;
class FortuneWheel;
class GameObject;
class Scene;

class SdlPainter {
public:
    SdlPainter(SDL_Renderer* renderer, std::filesystem::path assets);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // The card pictures; without them cards show their drawn labels. With
    // `wait`, a picture not ready yet is made at once (captures).
    void UseCards(CardArt* cards, bool wait);

    // Lists what the scene and the notice (may be empty) show; true when that
    // differs from the frame drawn last, or a card shown then was a stand-in.
    bool List(const Scene& scene, const std::string& notice);
    // Draws the list on the renderer (without presenting).
    void Draw();
    // List and Draw.
    void Paint(const Scene& scene);

    // The first frame kept between runs in a cache file. `Describe` names all
    // that the listed frame's pixels come from (the list, the pictures' and
    // fonts' files, this program's file, the libraries' versions, the output);
    // empty when such a frame is not kept: cards or the wheel on it (drawn by
    // workers), or a canvas not drawn 1:1 by the software renderer. `ShowKept`
    // draws the kept pixels when the file holds that frame; `Keep` keeps the
    // frame just drawn (written on a thread of its own).
    std::string Describe() const;
    bool ShowKept(const std::string& file, const std::string& description);
    void Keep(const std::string& file, const std::string& description);
    // Makes the labels and pictures of a kept frame shown, which it skipped.
    void Warm();
    // A frame with nothing to draw, in the browser: the pictures of the screen's
    // hidden objects (a popup not shown yet) are decoded ahead on a thread of
    // their own, and one of them a frame is made a texture here.
    void WarmHidden(const Scene& scene);

    // False when the font could not be opened (labels are then not drawn).
    bool HasFont() const { return !mFontPath.empty(); }
    static std::filesystem::path FindFont(bool bold);

private:
    struct Command {
        enum class Kind : std::uint8_t { Fill, Outline, Sprite, Text, Wheel };
        Kind kind = Kind::Fill;
        Rect r{};
        Color color{};
        SpritePtr sprite{};
        std::string text{};
        int size = 0;  // font size, outline thickness
        int align = 0;
        bool bold = false;
        const FortuneWheel* wheel = nullptr;
        float angle = 0;
        bool operator==(const Command& o) const;
    };
    struct CardTexture {
        SDL_Texture* texture;
        std::uint64_t used;
    };

    void ListObject(const GameObject& object);
    void FillRect(const Rect& r, Color c);
    void Outline(const Rect& r, Color c, int thickness);
    void DrawText(const std::string& text, const Rect& r, int size, Color color, int align, bool bold);
    void DrawSprite(const Sprite& sprite, const Rect& r, Color tint);
    bool DrawCard(const Sprite& sprite, const Rect& r, Color tint);
    SDL_Texture* CardTextureFor(const std::string& element, int w, int h, bool mayWait);
    SDL_Texture* AnyCardTexture(const std::string& element);
    SDL_Texture* DrawnCardTexture(const std::string& element);
    void DropCardTextures();
    void DrawWheel(const FortuneWheel& wheel, const Rect& r);
    using TextKey = std::tuple<std::string, int, std::uint32_t, int, bool, int>;
    static TextKey KeyOf(const std::string& text, int size, Color color, int align, bool bold, int wrap);
    // The label's pixels; safe on any thread that is the only user of the font.
    static SDL_Surface* RenderText(TTF_Font* font, const TextKey& key);
    SDL_Texture* StoreText(const TextKey& key, SDL_Surface* surface, int& w, int& h);
    SDL_Texture* StoreFile(const std::string& path, SDL_Surface* surface, const std::string& loadError);
    // Makes this frame's new pictures and labels at once, on several threads.
    void Prepare();
    TTF_Font* Font(int size, bool bold);
    // A new font from the file's bytes, read once for the process.
    TTF_Font* OpenFont(int size, bool bold);
    const std::string* FontBytes(bool bold);  // read on first use; null without a font file
    SDL_Texture* TextTexture(const std::string& text, int size, Color color, int align, bool bold, int wrap, int& w,
                             int& h);
    SDL_Texture* FileTexture(const std::string& path);
    static void CollectPictures(const GameObject& object, std::vector<std::string>& paths);

    SDL_Renderer* mRenderer;
    std::filesystem::path mAssets;
    std::filesystem::path mFontPath, mBoldPath;
    std::shared_ptr<const std::string> mFontBytes[2];  // regular, bold; outlive the fonts
    std::map<std::pair<int, bool>, TTF_Font*> mFonts;
    struct TextEntry {
        SDL_Texture* texture;
        int w, h;
    };
    std::map<TextKey, TextEntry> mTexts;
    std::map<std::string, SDL_Texture*> mFiles;

    std::vector<Command> mList, mDrawn;
    bool mDrewStandIn = false;  // a card shown by a stand-in, or a label left out, in the last frame drawn
    // Labels made new in this frame, and how long that took; none is left out in
    // the first frame of a screen.
    const Scene* mListedScene = nullptr;
    const Scene* mDrawnScene = nullptr;
    int mNewTexts = 0;
    double mNewTextMs = 0;
    // WarmHidden's screen and its decoder's pictures (shared with the decoder,
    // which is never waited for).
    struct Decoded;
    const Scene* mHiddenScene = nullptr;
    std::shared_ptr<Decoded> mDecoded;

    CardArt* mCards = nullptr;
    bool mWaitForCards = false;
    std::uint64_t mCardGeneration = 0, mCardVersion = 0, mFrame = 0;
    std::map<std::tuple<std::string, int, int>, CardTexture> mCardTextures;
    std::unique_ptr<DrawnCards> mDrawnCards;
    std::map<std::string, SDL_Texture*> mDrawnTextures;
    int mOutputW = 0, mOutputH = 0;
    Uint64 mOutputSince = 0;
    bool mWarm = false;  // a kept frame was shown: its labels and pictures are still to make
    std::thread mKeeper;
};

}  // namespace engine
