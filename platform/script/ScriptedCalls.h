#pragma once
// The scripting shared by the fake services: per operation an outcome (ok, fail
// with a message, cancel), a delivery delay (the next frame, N frames, or held
// until released), and a record of every call made.
//
// Generic configure keys, understood by every fake:
//   OP=ok | fail | fail:MESSAGE | cancel    outcome of the operation OP
//   OP.delay=N                               deliver N frames later (0: next frame, the default)
//   OP.delay=hold                            keep results until released
//   release=OP | all                         deliver the held results (of OP, or all)
//   clear=calls                              forget the call records
// Results always reach the game through engine::MainThread, like real services.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CallRecord {
    std::string Operation;
    std::map<std::string, std::string> Fields;

    std::string Field(const std::string& name) const {
        auto it = Fields.find(name);
        return it == Fields.end() ? std::string() : it->second;
    }
};

enum class ScriptedOutcome { Ok, Fail, Cancel };

class ScriptedCalls {
public:
    explicit ScriptedCalls(std::vector<std::string> operations, std::string serviceName);

    void SetOutcome(const std::string& op, ScriptedOutcome outcome, const std::string& message = {});
    ScriptedOutcome Outcome(const std::string& op) const;
    std::string FailureMessage(const std::string& op) const;
    // -1 holds results until released.
    void SetDelayFrames(const std::string& op, int frames);

    // Schedules `work` as the operation's delay says.
    void Deliver(const std::string& op, std::function<void()> work);
    // Posts held results (of `op`, or all when empty); returns how many.
    int Release(const std::string& op = {});
    int HeldCount(const std::string& op = {}) const;

    void Record(const std::string& op, std::map<std::string, std::string> fields = {});
    const std::vector<CallRecord>& Calls() const { return mCalls; }
    int CallCount(const std::string& op) const;
    const CallRecord* LastCall(const std::string& op) const;
    void ClearCalls() { mCalls.clear(); }

    // Handles the generic keys; false when the key is not one of them. Throws
    // std::invalid_argument for a bad value or an unknown operation.
    bool ConfigureCommon(const std::string& key, const std::string& value);
    const std::vector<std::string>& Operations() const { return mOperations; }

private:
    void CheckOperation(const std::string& op) const;

    struct OpScript {
        ScriptedOutcome outcome = ScriptedOutcome::Ok;
        std::string message;
        int delayFrames = 0;
    };
    std::vector<std::string> mOperations;
    std::string mServiceName;
    std::map<std::string, OpScript> mScripts;
    std::vector<std::pair<std::string, std::function<void()>>> mHeld;
    std::vector<CallRecord> mCalls;
};

// "yes"/"no", "true"/"false", "1"/"0"; throws std::invalid_argument otherwise.
bool ParseScriptBool(const std::string& key, const std::string& value);
int ParseScriptInt(const std::string& key, const std::string& value);

}  // namespace engine
