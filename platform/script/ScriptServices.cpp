/*
 * Keeps one process-wide table from service name to handler and usage text, and runs the handler a
 * script command names. Register fills the table, Extend stacks a handler in front of the one
 * already there, and Run looks the name up and adds the usage text to a handler's error. The table
 * has no lock; the parsing and printing helpers don't touch it.
 */
#include "platform/script/ScriptServices.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "decimal/Decimal.h"

namespace engine {
namespace {
struct Entry {
    std::string usage;
    ScriptServices::Handler handler;
};
// Built on the first call, so handlers can be registered during static initialisation, whatever
// order that runs in.
std::map<std::string, Entry>& Registry() {
    static std::map<std::string, Entry> registry;
    return registry;
}
}  // namespace

void ScriptServices::Register(const std::string& name, std::string usage, Handler handler) {
    Registry()[name] = {std::move(usage), std::move(handler)};
}

// The old handler is copied and its usage joined before Register overwrites the entry. Extending
// twice stacks: the latest front is asked first. With nothing registered under the name, arguments
// that the front passes on give "unknown arguments".
void ScriptServices::Extend(const std::string& name, const std::string& usage, FrontHandler front) {
    auto it = Registry().find(name);
    Handler back = it == Registry().end() ? Handler() : it->second.handler;
    std::string usages = it == Registry().end() ? usage : usage + " | " + it->second.usage;
    Register(name, std::move(usages),
             [front = std::move(front), back](const std::vector<std::string>& args, std::ostream& out) {
                 if (auto answer = front(args, out)) return *answer;
                 return back ? back(args, out) : std::string("unknown arguments");
             });
}

std::string ScriptServices::Run(const std::string& name, const std::vector<std::string>& args, std::ostream& out) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        std::string known;
        for (const auto& [n, e] : Registry()) known += (known.empty() ? "" : ", ") + n;
        return "no service named \"" + name + "\" (known: " + (known.empty() ? "none" : known) + ")";
    }
    std::string error = it->second.handler(args, out);
    if (!error.empty()) error += " (usage: service " + name + " " + it->second.usage + ")";
    return error;
}

void ScriptServices::Clear() { Registry().clear(); }

// Splits at the first '=': "a=b=c" gives "a" and "b=c", and "a=" gives an empty value. An empty
// key is refused, leaving both outputs as they were.
bool ScriptServices::SplitKeyValue(const std::string& arg, std::string& key, std::string& value) {
    const auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    key = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

// The whole text must be a number: "12x" fails, yet `out` is already 12, so read it only after
// true. A leading space or plus sign and an overflow fail too.
bool ScriptServices::ParseInt(const std::string& text, long long& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

bool ScriptServices::ParseDouble(const std::string& text, double& out) {
    const auto value = decimal::Parse(text);
    if (!value) return false;
    out = *value;
    return true;
}

bool ScriptServices::ParseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "on" || text == "yes" || text == "1" || text == "True") {
        out = true;
        return true;
    }
    if (text == "false" || text == "off" || text == "no" || text == "0" || text == "False") {
        out = false;
        return true;
    }
    return false;
}

void ScriptServices::PrintCall(std::ostream& out, const std::string& service, const std::string& operation,
                               const std::map<std::string, std::string>& fields) {
    out << service << "\t" << operation;
    // Fields come out in key order; escaping keeps a tab or newline in a value from breaking the
    // tab-separated line.
    for (const auto& [k, v] : fields) out << "\t" << k << "=" << Escape(v);
    out << "\n";
}

std::string ScriptServices::Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace engine
