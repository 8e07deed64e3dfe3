/*
 * Lets a script decide how the operations of a fake service end and when their results arrive.
 * ConfigureCommon turns key and value texts into an outcome or a delay stored per operation, which
 * Outcome, FailureMessage and Deliver look up later. Deliver either posts the work to the main
 * thread after its delay or puts it in mHeld, where it stays until Release. The setters check
 * operation names against the list given to the constructor.
 */
#include "platform/script/ScriptedCalls.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>

#include "platform/MainThread.h"

namespace engine {
namespace {
// Runs `work` after `frames` more drains of the main-thread queue.
void PostAfterFrames(int frames, std::function<void()> work) {
    if (frames <= 0) {
        MainThread::Post(std::move(work));
        return;
    }
    // Each pass posts the next with one less: 2 becomes 1, then 0, and that last pass posts the
    // work itself. The lambda is mutable so that it can move the work on.
    MainThread::Post([frames, work = std::move(work)]() mutable { PostAfterFrames(frames - 1, std::move(work)); });
}
}  // namespace

ScriptedCalls::ScriptedCalls(std::vector<std::string> operations, std::string serviceName)
    : mOperations(std::move(operations)), mServiceName(std::move(serviceName)) {}

void ScriptedCalls::CheckOperation(const std::string& op) const {
    if (std::find(mOperations.begin(), mOperations.end(), op) == mOperations.end()) {
        std::string known;
        for (const auto& o : mOperations) known += (known.empty() ? "" : ", ") + o;
        throw std::invalid_argument("the " + mServiceName + " service has no operation \"" + op +
                                    "\" (known: " + known + ")");
    }
}

void ScriptedCalls::SetOutcome(const std::string& op, ScriptedOutcome outcome, const std::string& message) {
    CheckOperation(op);
    mScripts[op].outcome = outcome;
    // The message is replaced even when none is given, so a plain "fail" after "fail:no net" goes
    // back to the default text. The operation's delay stays as it was.
    mScripts[op].message = message;
}

ScriptedOutcome ScriptedCalls::Outcome(const std::string& op) const {
    auto it = mScripts.find(op);
    return it == mScripts.end() ? ScriptedOutcome::Ok : it->second.outcome;
}

std::string ScriptedCalls::FailureMessage(const std::string& op) const {
    auto it = mScripts.find(op);
    if (it == mScripts.end() || it->second.message.empty()) return "Scripted failure of " + mServiceName + " " + op;
    return it->second.message;
}

void ScriptedCalls::SetDelayFrames(const std::string& op, int frames) {
    CheckOperation(op);
    mScripts[op].delayFrames = frames;
}

void ScriptedCalls::Deliver(const std::string& op, std::function<void()> work) {
    auto it = mScripts.find(op);
    const int frames = it == mScripts.end() ? 0 : it->second.delayFrames;
    // The delay is read at delivery, so changing it later does not free work already held; that
    // takes Release.
    if (frames < 0) {
        mHeld.emplace_back(op, std::move(work));
        return;
    }
    PostAfterFrames(frames, std::move(work));
}

int ScriptedCalls::Release(const std::string& op) {
    int count = 0;
    std::vector<std::pair<std::string, std::function<void()>>> keep;
    // Matching work is posted in the order it was delivered, with no further delay. The rest goes
    // back to mHeld in the same order.
    for (auto& [heldOp, work] : mHeld) {
        if (op.empty() || heldOp == op) {
            MainThread::Post(std::move(work));
            ++count;
        } else {
            keep.emplace_back(heldOp, std::move(work));
        }
    }
    mHeld = std::move(keep);
    return count;
}

int ScriptedCalls::HeldCount(const std::string& op) const {
    return static_cast<int>(
        std::count_if(mHeld.begin(), mHeld.end(), [&op](const auto& h) { return op.empty() || h.first == op; }));
}

void ScriptedCalls::Record(const std::string& op, std::map<std::string, std::string> fields) {
    mCalls.push_back({op, std::move(fields)});
}

int ScriptedCalls::CallCount(const std::string& op) const {
    return static_cast<int>(
        std::count_if(mCalls.begin(), mCalls.end(), [&op](const CallRecord& c) { return c.Operation == op; }));
}

// The pointer leads into mCalls, so a later Record or ClearCalls can make it invalid. Null when
// the operation has no record.
const CallRecord* ScriptedCalls::LastCall(const std::string& op) const {
    for (auto it = mCalls.rbegin(); it != mCalls.rend(); ++it)
        if (it->Operation == op) return &*it;
    return nullptr;
}

bool ScriptedCalls::ConfigureCommon(const std::string& key, const std::string& value) {
    if (key == "release") {
        // Release would quietly post nothing for an unknown name, so a misspelt one is caught
        // here. "all" becomes the empty string, which Release matches with every operation.
        if (value != "all") CheckOperation(value);
        Release(value == "all" ? std::string() : value);
        return true;
    }
    if (key == "clear") {
        if (value != "calls") throw std::invalid_argument("clear takes \"calls\", not \"" + value + "\"");
        ClearCalls();
        return true;
    }
    const auto dot = key.find('.');
    if (dot != std::string::npos && key.substr(dot) == ".delay") {
        const std::string op = key.substr(0, dot);
        // "login.delay" has its dot at 5, which gives the operation "login". A negative number
        // holds results just as "hold" does.
        SetDelayFrames(op, value == "hold" ? -1 : ParseScriptInt(key, value));
        return true;
    }
    if (std::find(mOperations.begin(), mOperations.end(), key) != mOperations.end()) {
        if (value == "ok") {
            SetOutcome(key, ScriptedOutcome::Ok);
        } else if (value == "cancel") {
            SetOutcome(key, ScriptedOutcome::Cancel);
        } else if (value == "fail") {
            SetOutcome(key, ScriptedOutcome::Fail);
        } else if (value.rfind("fail:", 0) == 0) {
            // "fail:" is five characters long, so "fail:no net" leaves "no net". "fail:" alone
            // leaves an empty message and so the default text.
            SetOutcome(key, ScriptedOutcome::Fail, value.substr(5));
        } else {
            throw std::invalid_argument(key + " takes ok, fail, fail:MESSAGE or cancel, not \"" + value + "\"");
        }
        return true;
    }
    return false;
}

bool ParseScriptBool(const std::string& key, const std::string& value) {
    if (value == "true" || value == "yes" || value == "1" || value == "True") return true;
    if (value == "false" || value == "no" || value == "0" || value == "False") return false;
    throw std::invalid_argument(key + " takes true or false, not \"" + value + "\"");
}

int ParseScriptInt(const std::string& key, const std::string& value) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // Refuses "12x", where parsing stops before the x, and numbers too large for an int.
    if (ec != std::errc() || ptr != value.data() + value.size() || value.empty())
        throw std::invalid_argument(key + " takes a whole number, not \"" + value + "\"");
    return v;
}

}  // namespace engine
