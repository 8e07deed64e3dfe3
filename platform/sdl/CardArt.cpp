/*
 * Draws card pictures from SVG decks on a worker thread and hands them out by element and pixel
 * size. Use names the deck, the worker loads it and then works through the queued jobs, and Take
 * collects finished pictures without waiting for a drawing, while Make draws on the calling
 * thread. mLock guards the state and the queues, mDeckLock the open decks while they render or are
 * replaced; the two are not held together, so a slow drawing does not block Take. A change of
 * mGeneration makes a drawing in progress stale.
 */
#include "platform/sdl/CardArt.h"

#include <algorithm>

#include "platform/CardDecks.h"
#include "platform/Log.h"

namespace engine {
namespace {
// Card sizes kept at once: the table's and the tip's, at two window sizes.
constexpr std::size_t kMaxSizes = 4;
}  // namespace

CardArt::CardArt(std::filesystem::path decksFolder, std::filesystem::path backFile)
    : mFolder(std::move(decksFolder)), mBackFile(std::move(backFile)) {
    // Started in the body, when all members are initialised, since Work uses them at once.
    mWorker = std::thread([this] { Work(); });
}

const std::vector<DeckEntry>& CardArt::Decks() const {
    // The worker and callers on other threads may both get here first; one reads the folder and
    // the others wait. The list doesn't change afterwards, so the reference is used without a
    // lock.
    std::call_once(mDecksRead, [this] { mDecks = DeckIndex::Read(mFolder); });
    return mDecks;
}

CardArt::~CardArt() {
    {
        std::lock_guard lock(mLock);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. Cancelling cuts short a load in progress, which the join would otherwise wait
        // for.
        mStop = true;
        if (mCancel) SvgDeck::Cancel(static_cast<GCancellable*>(mCancel));
    }
    mWake.notify_all();
    mWorker.join();
}

std::vector<CardDeckInfo> CardArt::Installed() const {
    std::vector<CardDeckInfo> out;
    for (const auto& d : Decks()) out.push_back({d.id, d.name});
    return out;
}

std::string CardArt::DefaultDeck() const { return kDefaultDeck; }

std::string CardArt::InUse() const {
    std::lock_guard lock(mLock);
    return mWanted;
}

CardArt::State CardArt::Current() const {
    std::lock_guard lock(mLock);
    return mState;
}

void CardArt::Use(const std::string& id) {
    {
        std::lock_guard lock(mLock);
        if (id == mWanted) return;  // a deck that failed is not tried again
        mWanted = id;
        // Makes mLoaded differ from a non-empty mWanted, which is what tells the worker to load.
        mLoaded.clear();
        mState = State::Loading;
        mJobs.clear();
        mQueued.clear();
        mReady.clear();
        if (mCancel) SvgDeck::Cancel(static_cast<GCancellable*>(mCancel));
        // A picture of the previous deck still being drawn is dropped when Work compares
        // generations.
        ++mGeneration;
        ++mVersion;
    }
    mWake.notify_all();
}

// Needs mLock held. Gives up the whole deck, even for one card that failed; mLoaded still equals
// mWanted, so the worker doesn't retry. The warning is logged once for each deck id.
void CardArt::Fail(const std::string& id, const std::string& why) {
    mState = State::Drawn;
    mJobs.clear();
    mQueued.clear();
    mReady.clear();
    ++mGeneration;
    ++mVersion;
    if (mLogged.insert(id).second)
        Log::Warning("Cards: the deck " + (id.empty() ? std::string("(none)") : id) + " cannot be shown (" + why +
                     "); the drawn cards are shown");
}

void CardArt::Work() {
    Decks();
    std::unique_lock lock(mLock);
    for (;;) {
        // While held, the worker neither loads nor draws. A wanted deck is loaded before any job
        // is taken.
        mWake.wait(lock, [this] { return mStop || (!mHeld && (mWanted != mLoaded || !mJobs.empty())); });
        if (mStop) return;
        if (mWanted != mLoaded) {
            Load(mWanted, lock);
            continue;
        }
        const Key key = mJobs.front();
        mJobs.pop_front();
        const std::uint64_t generation = mGeneration;
        // The job has already left mJobs, so without this flag WaitIdle could return in the middle
        // of a drawing.
        mBusy = true;
        lock.unlock();
        std::string error;
        std::shared_ptr<const CardPixels> pixels;
        {
            std::unique_lock deckLock(mDeckLock);
            pixels = Draw(key, error);
        }
        lock.lock();
        mBusy = false;
        mQueued.erase(key);
        // NoteSize may have dropped this size during the drawing, and then the picture is thrown
        // away. A failure still counts, as it concerns the deck and not the size.
        const bool sizeKept =
            std::find(mSizes.begin(), mSizes.end(), Size{std::get<1>(key), std::get<2>(key)}) != mSizes.end();
        if (generation == mGeneration && (sizeKept || !pixels)) {
            if (pixels) {
                mReady[key] = std::move(pixels);
                ++mVersion;
            } else {
                Fail(mLoaded, error);
            }
        }
        if (mJobs.empty()) mIdle.notify_all();
    }
}

// Enters and returns with `lock` held, but releases it while the files are read, so mWanted may
// change meanwhile.
void CardArt::Load(const std::string& id, std::unique_lock<std::mutex>& lock) {
    mLoaded = id;
    GCancellable* cancel = SvgDeck::NewCancel();
    // Published under mLock so that Use and the destructor can cancel the load; it is cleared
    // under the same lock before the handle is freed.
    mCancel = cancel;
    mBusy = true;
    const bool needBack = !mBack;
    lock.unlock();

    std::string error;
    std::unique_ptr<SvgDeck> deck, back;
    const auto& decks = Decks();
    const auto entry = std::find_if(decks.begin(), decks.end(), [&](const DeckEntry& d) { return d.id == id; });
    if (decks.empty())
        error = "no card decks installed in " + mFolder.string() + " (the package kdegames-card-data-kf5)";
    else if (entry == decks.end())
        error = "not installed";
    else
        deck = SvgDeck::Open(entry->svg, SvgDeck::FaceElements(), error, cancel);
    std::string backError;
    // The table's back is kept across decks once opened. If it fails, the deck is still used with
    // its own back, and the next load tries again.
    if (deck && needBack) {
        back = SvgDeck::Open(mBackFile, {kDeckBackElement}, backError, cancel);
        if (!back) Log::Warning("Cards: the table's card back cannot be shown (" + backError + ")");
    }
    // Only this thread sets the handles, so it may read them without the lock.
    const bool loaded = deck != nullptr;
    {
        std::lock_guard deckLock(mDeckLock);
        // Also replaces the old deck with null after a failed load, which Draw reports as "no
        // deck".
        mDeck = std::move(deck);
        if (back) mBack = std::move(back);
    }

    lock.lock();
    mCancel = nullptr;
    SvgDeck::FreeCancel(cancel);
    mBusy = false;
    // The state stays as Use left it, and the loop in Work goes on to the deck now wanted.
    if (mStop || mWanted != id) return;  // another deck was asked for meanwhile
    if (!loaded) {
        Fail(id, error);
    } else {
        mState = State::Ready;
        ++mGeneration;
        ++mVersion;
        Log::Info("Cards: deck " + id + " read");
    }
    mIdle.notify_all();
}

// With mDeckLock held.
std::shared_ptr<const CardPixels> CardArt::Draw(const Key& key, std::string& error) {
    const auto& [element, w, h] = key;
    auto pixels = std::make_shared<CardPixels>();
    if (!mDeck) {
        error = "no deck";
        return nullptr;
    }
    bool ok;
    if (element == kDeckBackElement) {
        // The table's back in the deck's card shape; the deck's own where it has none.
        if (mBack)
            ok = mBack->Render(kDeckBackElement, w, h, *pixels, error, mDeck->Aspect());
        else
            ok = mDeck->Render(kDeckBackElement, w, h, *pixels, error);
    } else {
        ok = mDeck->Render(element, w, h, *pixels, error);
    }
    return ok ? std::shared_ptr<const CardPixels>(std::move(pixels)) : nullptr;
}

// Needs mLock held. A card asked for now moves to the front, its older job removed so that it
// isn't listed twice; a background request for a queued card changes nothing.
void CardArt::Queue(const Key& key, bool first) {
    if (mQueued.count(key)) {
        if (!first) return;
        mJobs.erase(std::remove(mJobs.begin(), mJobs.end(), key), mJobs.end());
    }
    mQueued.insert(key);
    if (first)
        mJobs.push_front(key);
    else
        mJobs.push_back(key);
}

// Needs mLock held. mSizes runs from the latest used to the oldest: with A, B, C, D kept, a new E
// gives E, A, B, C, and D loses its jobs and finished pictures. A known size only moves to the
// front.
void CardArt::NoteSize(Size size, const Key* made) {
    const auto it = std::find(mSizes.begin(), mSizes.end(), size);
    if (it == mSizes.begin() && it != mSizes.end()) return;
    const bool known = it != mSizes.end();
    if (known) mSizes.erase(it);
    mSizes.insert(mSizes.begin(), size);
    if (mSizes.size() > kMaxSizes) {
        const Size old = mSizes.back();
        mSizes.pop_back();
        const auto ofOld = [&](const Key& k) { return std::get<1>(k) == old.first && std::get<2>(k) == old.second; };
        mJobs.erase(std::remove_if(mJobs.begin(), mJobs.end(), ofOld), mJobs.end());
        std::erase_if(mQueued, ofOld);
        std::erase_if(mReady, [&](const auto& entry) { return ofOld(entry.first); });
    }
    if (known) return;
    // The rest of the deck at a new size follows the cards asked for.
    auto elements = SvgDeck::FaceElements();
    elements.push_back(kDeckBackElement);
    for (const auto& element : elements) {
        const Key key{element, size.first, size.second};
        if (!made || key != *made) Queue(key, false);
    }
}

// Hands a finished picture over and forgets it, so the caller must keep it: taking the same key
// again queues a new drawing. Null means not ready; mVersion changes when a picture arrives.
std::shared_ptr<const CardPixels> CardArt::Take(const std::string& element, int w, int h) {
    std::shared_ptr<const CardPixels> out;
    {
        std::lock_guard lock(mLock);
        if (mState != State::Ready) return nullptr;
        const Key key{element, w, h};
        if (auto it = mReady.find(key); it != mReady.end()) {
            out = std::move(it->second);
            mReady.erase(it);
            return out;
        }
        // Queued before NoteSize adds the rest of the deck, so the card asked for is drawn first
        // and not queued twice.
        Queue(key, true);
        NoteSize({w, h});
    }
    mWake.notify_all();
    return nullptr;
}

std::shared_ptr<const CardPixels> CardArt::Make(const std::string& element, int w, int h) {
    {
        std::unique_lock lock(mLock);
        if (mHeld) {
            // A held worker would not load the deck, and the wait below would not end.
            mHeld = false;  // a capture wants the cards now
            mWake.notify_all();
        }
        mIdle.wait(lock, [this] { return mStop || mState != State::Loading || mWanted.empty(); });
        if (mState != State::Ready) return nullptr;
        // Copied, not moved as in Take, so the picture stays there for a later Take.
        if (auto it = mReady.find({element, w, h}); it != mReady.end()) return it->second;
    }
    std::string error;
    std::shared_ptr<const CardPixels> pixels;
    {
        std::lock_guard deckLock(mDeckLock);
        pixels = Draw({element, w, h}, error);
    }
    if (!pixels) {
        std::lock_guard lock(mLock);
        // The deck may have been switched during the drawing; the error is then not charged to a
        // deck that is still loading.
        if (mState == State::Ready) Fail(mLoaded, error);
    }
    return pixels;
}

void CardArt::Hold(bool held) {
    {
        std::lock_guard lock(mLock);
        mHeld = held;
    }
    mWake.notify_all();
}

void CardArt::WaitIdle() {
    std::unique_lock lock(mLock);
    // Jobs left in the queue while Hold is on keep this waiting until the hold is lifted.
    mIdle.wait(lock, [this] { return mStop || (mState != State::Loading && mJobs.empty() && !mBusy); });
}

}  // namespace engine
