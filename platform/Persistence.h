#pragma once
// Where the data folder is not a disk of its own (the browser keeps it in memory
// and copies it to the page's database), whoever writes a file that must
// outlive the visit says so here, and the platform's saver copies it out.
// The saver is set once at start-up; Written() may be called from any thread.

#include <functional>

namespace engine {

class Persistence {
public:
    // The saver runs after each Written(); none is set on the desktop.
    static void SetSaver(std::function<void()> saver);
    // A settings flush or a history commit has finished.
    static void Written();
};

}  // namespace engine
