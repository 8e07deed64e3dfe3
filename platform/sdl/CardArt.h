#pragma once
// The card pictures of the window: the faces of an installed SVG deck and the
// table's own back, drawn by a worker thread at the pixel size each card is
// shown at (so they stay sharp at any window size), and kept until a painter
// takes them into a texture. The first frame never waits: the deck is read on
// the worker while the menu shows. Where no deck can be shown (no package, a
// broken file, an element missing or drawing nothing) the drawn cards are
// shown instead, logged once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/CardDecks.h"
#include "platform/sdl/DeckIndex.h"
#include "platform/sdl/SvgDeck.h"

namespace engine {

class CardArt : public CardDecks {
public:
    // Reads its deck list from `decksFolder`; `backFile` is the table's back (an
    // SVG with a "back" element). Nothing is loaded before Use().
    CardArt(std::filesystem::path decksFolder, std::filesystem::path backFile);
    ~CardArt() override;
    CardArt(const CardArt&) = delete;
    CardArt& operator=(const CardArt&) = delete;

    std::vector<CardDeckInfo> Installed() const override;
    void Use(const std::string& id) override;
    std::string InUse() const override;
    std::string DefaultDeck() const override;

    // Large clear indices and pips, plain faces: it reads best in the trainer
    // tip's small cards.
    static constexpr const char* kDefaultDeck = "svg-nicu-white";

    enum class State { Loading, Ready, Drawn };
    State Current() const;
    // Changes when the deck shown changes (painters drop their textures).
    std::uint64_t Generation() const { return mGeneration.load(); }
    // Changes with every new picture as well.
    std::uint64_t Version() const { return mVersion.load(); }

    // Main thread, for painters. A ready picture of `element` at w x h, handed
    // over (null while it is being drawn: it is then asked of the worker, with
    // the rest of the deck at that size after it).
    std::shared_ptr<const CardPixels> Take(const std::string& element, int w, int h);
    // The same made at once if need be, after a deck being read (captures).
    // Null where the drawn cards are shown.
    std::shared_ptr<const CardPixels> Make(const std::string& element, int w, int h);

    // Blocks until nothing is queued (tests, benchmarks).
    void WaitIdle();

    // While held the worker starts nothing (the window holds it until its first
    // frame is shown, so that frame does not share the processor with a parse).
    void Hold(bool held);

private:
    using Key = std::tuple<std::string, int, int>;
    using Size = std::pair<int, int>;

    void Work();
    void Load(const std::string& id, std::unique_lock<std::mutex>& lock);
    std::shared_ptr<const CardPixels> Draw(const Key& key, std::string& error);  // with mDeckLock held
    void Queue(const Key& key, bool first);
    void NoteSize(Size size, const Key* made = nullptr);
    void Fail(const std::string& id, const std::string& why);

    const std::filesystem::path mFolder;
    const std::filesystem::path mBackFile;
    // The installed decks, read once by whichever thread asks first (the worker
    // as it starts, so that the window's thread does not read them before its
    // first frame).
    const std::vector<DeckEntry>& Decks() const;
    mutable std::once_flag mDecksRead;
    mutable std::vector<DeckEntry> mDecks;

    // mDeckLock guards the SVG handles (one thread draws at a time); mLock the rest.
    mutable std::mutex mDeckLock;
    std::unique_ptr<SvgDeck> mDeck, mBack;

    mutable std::mutex mLock;
    std::condition_variable mWake, mIdle;
    std::string mWanted, mLoaded;
    State mState = State::Loading;
    std::deque<Key> mJobs;
    std::set<Key> mQueued;
    std::map<Key, std::shared_ptr<const CardPixels>> mReady;
    std::vector<Size> mSizes;  // most recent first
    std::set<std::string> mLogged;
    bool mBusy = false;
    bool mHeld = false;
    bool mStop = false;
    void* mCancel = nullptr;  // the parse under way (GCancellable)
    std::atomic<std::uint64_t> mGeneration{1}, mVersion{1};
    std::thread mWorker;
};

}  // namespace engine
