#include "table/HandLedger.h"

#include <algorithm>
#include <deque>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "coach/CoachState.h"
#include "platform/FaultPoint.h"
#include "platform/LocalStorage.h"
#include "platform/MainThread.h"
#include "platform/Log.h"
#include "platform/Persistence.h"
#include "player/Consts.h"

namespace {
using coach::HandRecord;

struct Entry {
    HandRecord record;
    bool fromEarlierRun = false;
    bool inMemoryHistory = false;  // recorded this run in a history that is not on disk: kept stored
};

std::deque<Entry> gEntries;
// The store the entries belong to: another one installed (a test, a script) starts afresh.
const engine::LocalStorage* gLoadedFrom = nullptr;
bool gStoredOk = true;
// Calls of Pump left to skip after a failed write: about a second of frames.
constexpr int kRetryCalls = 60;
int gSkip = 0;
// A pump is on its way through Persistence::Later; a hand reached the history since PumpSoon last asked.
bool gPumpLater = false;
bool gRecordedLater = false;

engine::LocalStorage& Store() { return engine::LocalStorage::Current(); }

bool Throttled() {
    if (gSkip == 0) return false;
    --gSkip;
    return true;
}

void Trim() {
    while (gEntries.size() > HandLedger::kMaxKept) {
        engine::Log::Error("History: more than " + std::to_string(HandLedger::kMaxKept) +
                           " hands wait for the history; the oldest is given up");
        gEntries.pop_front();
    }
}

void Load() {
    if (gLoadedFrom == &Store()) return;
    gLoadedFrom = &Store();
    gEntries.clear();
    gStoredOk = true;
    std::istringstream lines(Store().GetString(Consts::StorageKeys::UnrecordedHands));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (auto r = HandLedger::FromLine(line))
            gEntries.push_back({std::move(*r), true, false});
        else
            engine::Log::Error("History: a waiting hand cannot be read and is given up: " + line.substr(0, 200));
    }
    Trim();
}

void WriteKey() {
    std::string text;
    for (const Entry& e : gEntries) text += HandLedger::Line(e.record) + "\n";
    if (text.empty())
        Store().DeleteKey(Consts::StorageKeys::UnrecordedHands);
    else
        Store().SetString(Consts::StorageKeys::UnrecordedHands, text);
}

bool SameHand(const HandRecord& a, const HandRecord& b) {
    return a.time == b.time && a.mode == b.mode && a.deal == b.deal && a.bet == b.bet && a.dealt == b.dealt &&
           a.hold == b.hold && a.final == b.final && a.win == b.win;
}

std::string Clean(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

bool ReadCards(const std::string& text, analysis::DealtCodes& out) {
    std::istringstream in(text);
    std::size_t n = 0;
    for (std::string word; in >> word;) {
        if (n == out.size()) return false;
        const auto code = analysis::CardCode::FromText(word);
        if (!code) return false;
        out[n++] = *code;
    }
    return n == out.size();
}
}  // namespace

std::string HandLedger::Line(const HandRecord& r) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << Clean(r.time) << '\t' << Clean(r.mode) << '\t' << Clean(r.deal) << '\t' << r.bet << '\t'
        << coach::CardsText(r.dealt, ' ') << '\t' << int{r.hold} << '\t' << coach::CardsText(r.final, ' ') << '\t'
        << static_cast<int>(r.finalRank) << '\t' << r.win << '\t' << (r.tipShown ? 1 : 0) << '\t' << (r.hinted ? 1 : 0)
        << '\t' << Clean(r.pay);
    return out.str();
}

std::optional<HandRecord> HandLedger::FromLine(const std::string& line) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    // Ten fields as first written; then the hint and the pay table's name.
    if (f.size() != 10 && f.size() != 12) return std::nullopt;
    HandRecord r;
    r.time = f[0];
    r.mode = f[1];
    r.deal = f[2];
    auto number = [](const std::string& text, auto& out) {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        in >> out;
        return !in.fail() && in.peek() == std::char_traits<char>::eof();
    };
    int hold = 0;
    int rank = 0;
    int tip = 0;
    if (!number(f[3], r.bet) || !number(f[5], hold) || !number(f[7], rank) || !number(f[8], r.win) ||
        !number(f[9], tip))
        return std::nullopt;
    if (!ReadCards(f[4], r.dealt) || !ReadCards(f[6], r.final) || hold < 0 || hold > 31 || !IsHandRank(rank) ||
        (tip != 0 && tip != 1))
        return std::nullopt;
    // Five different cards, or the judge cannot value the hold.
    for (std::size_t i = 0; i < r.dealt.size(); ++i)
        for (std::size_t j = i + 1; j < r.dealt.size(); ++j)
            if (r.dealt[i] == r.dealt[j]) return std::nullopt;
    r.hold = static_cast<std::uint8_t>(hold);
    r.finalRank = static_cast<HandRank>(rank);
    r.tipShown = tip == 1;
    if (f.size() == 12) {
        int hint = 0;
        if (!number(f[10], hint) || (hint != 0 && hint != 1) || f[11].empty()) return std::nullopt;
        r.hinted = hint == 1;
        r.pay = f[11];
    }
    return r;
}

void HandLedger::Settle(HandRecord record) {
    Load();
    gEntries.push_back({std::move(record), false, false});
    Trim();
    WriteKey();
    // Until the flush below, the history waits for the stored count and win.
    gStoredOk = false;
    engine::Persistence::Later([] {
        gStoredOk = Store().Flush();
        if (gStoredOk) engine::FaultPoint::Reach("hand-stored");
        if (Pump()) gRecordedLater = true;
    });
}

bool HandLedger::Pump(bool wait) {
    Load();
    bool any = false;
    for (const Entry& e : gEntries) any = any || !e.inMemoryHistory;
    if (!any) return false;
    if (!wait && Throttled()) return false;
    // The history never gets ahead of the stored count and win.
    if (!gStoredOk) {
        gStoredOk = Store().Flush();
        if (!gStoredOk) {
            gSkip = kRetryCalls;
            return false;
        }
    }
    // Each hand is judged on its own pay table's values.
    auto tablesFor = [wait](const HandRecord& r) {
        return wait ? &coach::CoachState::WaitForTables(r.pay) : coach::CoachState::Tables(r.pay);
    };
    coach::HistoryDb& history = coach::CoachState::History();

    // An earlier run may have written some of its hands before it stopped.
    int earlier = 0;
    for (const Entry& e : gEntries) earlier += e.fromEarlierRun ? 1 : 0;
    std::vector<HandRecord> recent = earlier > 0 ? history.Last(earlier) : std::vector<HandRecord>{};

    bool recorded = false;
    bool removed = false;
    for (auto it = gEntries.begin(); it != gEntries.end();) {
        if (it->inMemoryHistory) {
            ++it;
            continue;
        }
        HandRecord& r = it->record;
        if (it->fromEarlierRun) {
            auto same = std::find_if(recent.begin(), recent.end(), [&](const HandRecord& h) { return SameHand(h, r); });
            if (same != recent.end()) {
                recent.erase(same);
                it = gEntries.erase(it);
                removed = true;
                continue;
            }
        }
        // In order: a hand whose tables are still being built waits, and the ones after it.
        const coach::Coach* tables = tablesFor(r);
        if (tables == nullptr) break;
        try {
            r.judgement = tables->Judge(r.dealt, r.hold);
        } catch (const std::invalid_argument&) {
            engine::Log::Error("History: a waiting hand cannot be judged and is given up");
            it = gEntries.erase(it);
            removed = true;
            continue;
        }
        // A hand of an earlier run is history, not part of this visit's figures.
        const bool ok = it->fromEarlierRun ? history.Record(r) : coach::CoachState::Record(r);
        if (!ok) {
            gSkip = kRetryCalls;
            break;
        }
        recorded = true;
        engine::FaultPoint::Reach("hand-recorded");
        if (history.Durable()) {
            it = gEntries.erase(it);
            removed = true;
        } else {
            it->inMemoryHistory = true;
            ++it;
        }
    }
    if (removed) {
        WriteKey();
        Store().RequestFlush();
    }
    if (recorded) engine::Persistence::Written();  // the history file changed
    return recorded;
}

bool HandLedger::PumpSoon() {
    if (!gPumpLater && Waiting() > 0) {
        gPumpLater = true;
        engine::Persistence::Later([] {
            gPumpLater = false;
            if (Pump()) gRecordedLater = true;
        });
    }
    return std::exchange(gRecordedLater, false);
}

void HandLedger::PumpLater() {
    if (Waiting() == 0) return;
    // Posted work runs at the next frame's start; each run posts the next.
    engine::MainThread::Post([] {
        PumpSoon();
        PumpLater();
    });
}

std::size_t HandLedger::Waiting() {
    Load();
    std::size_t n = 0;
    for (const Entry& e : gEntries) n += e.inMemoryHistory ? 0 : 1;
    return n;
}

void HandLedger::ResetForTests() {
    gEntries.clear();
    gLoadedFrom = nullptr;
    gStoredOk = true;
    gSkip = 0;
    gPumpLater = false;
    gRecordedLater = false;
}
