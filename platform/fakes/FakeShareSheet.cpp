/*
 * Prints the recorded shares to scripts as one tab-separated line each, with the fields escaped so
 * that the line shape holds.
 */
#include "platform/fakes/FakeShareSheet.h"

#include "platform/script/ScriptServices.h"

namespace engine {

void FakeShareSheet::RegisterScriptHandler() {
    // The handler keeps `this`, so it must not outlive the object.
    ScriptServices::Register("share", "calls", [this](const std::vector<std::string>& args, std::ostream& out) {
        if (args.size() != 1 || args[0] != "calls") return std::string("expected \"calls\"");
        for (const auto& s : mShared)
            out << "share\t" << ScriptServices::Escape(s.subject) << "\t" << ScriptServices::Escape(s.title) << "\t"
                << ScriptServices::Escape(s.text) << "\n";
        return std::string{};
    });
}

}  // namespace engine
