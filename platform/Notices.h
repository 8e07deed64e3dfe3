#pragma once
// Problems the player must know of while they last (a data folder that cannot be
// used, a disk that is full), each under a topic of its own. The window shows the
// newest one on every screen until it is cleared; scripts print them (`notices`).
// Main thread only.

#include <string>
#include <vector>

namespace engine {

class Notices {
public:
    struct Notice {
        std::string topic;
        std::string text;
    };

    // Raises or replaces the topic's notice; logged as an error when its text changes.
    static void Raise(const std::string& topic, const std::string& text);
    // Ends the topic's notice (logged when there was one).
    static void Clear(const std::string& topic);
    static bool IsRaised(const std::string& topic);
    // The newest notice's text; empty when none.
    static std::string Current();
    static const std::vector<Notice>& All();
    static void ResetForTests();
};

}  // namespace engine
