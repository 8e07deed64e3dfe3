#pragma once
// The remote values the game reads, as the operator console edits them: each key
// with its type, the game's initial value, a description and the range it must
// stay in, and the check of a whole set before it becomes a saved version.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace server {

enum class RemoteValueType { Double, Integer, Boolean, Text };
const char* RemoteValueTypeName(RemoteValueType type);

struct RemoteValueSpec {
    std::string Key;
    RemoteValueType Type = RemoteValueType::Double;
    nlohmann::json Initial;
    std::string Description;
    double Min = 0;  // numbers: the allowed range; texts: the length range
    double Max = 0;
    std::string Pattern;      // texts: a whole-text pattern (ECMAScript), empty for any
    std::string PatternHelp;  // the message when the pattern does not match
};

class ConsoleRemoteValues {
public:
    // Every key the game reads, in the order it applies them.
    static const std::vector<RemoteValueSpec>& Catalogue();
    static const RemoteValueSpec* Find(const std::string& key);

    // The game's own initial values as one set.
    static nlohmann::json InitialSet();

    // Checks `values` (an object key -> value): every catalogued key present with a
    // value of its type within its range, no other key. Answers a message per
    // faulty key; empty when the set may be saved. `normalised` gets the set with
    // numbers in their stored form (whole numbers for integer keys).
    static std::map<std::string, std::string> Check(const nlohmann::json& values, nlohmann::json& normalised);
};

}  // namespace server
