#pragma once
// The remote values (contract/RemoteValues.h) as the operator console edits
// them: the check of a whole set before it becomes a saved version.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "contract/RemoteValues.h"

namespace server {

class ConsoleRemoteValues {
public:
    // The game's own initial values as one set.
    static nlohmann::json InitialSet();

    // Checks `values` (an object key -> value): every catalogued key present with a
    // value of its type within its range, no other key. Answers a message per
    // faulty key; empty when the set may be saved. `normalised` gets the set with
    // numbers in their stored form (whole numbers for integer keys).
    static std::map<std::string, std::string> Check(const nlohmann::json& values, nlohmann::json& normalised);
};

}  // namespace server
