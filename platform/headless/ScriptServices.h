#pragma once
// The `service NAME ARGS...` command of scenario scripts: each fake service
// registers a handler under its name with a one-line usage text. A handler gets the
// arguments (quotes already removed) and an output stream for what it prints, and
// returns an error text, empty on success.

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

class ScriptServices {
public:
    using Handler = std::function<std::string(const std::vector<std::string>& args, std::ostream& out)>;

    static void Register(const std::string& name, std::string usage, Handler handler);
    static bool Has(const std::string& name);
    static std::string Run(const std::string& name, const std::vector<std::string>& args, std::ostream& out);
    // name -> usage, sorted.
    static std::map<std::string, std::string> Usages();
    static void Clear();

    // Helpers for handlers: "key=value" arguments, and numbers.
    static bool SplitKeyValue(const std::string& arg, std::string& key, std::string& value);
    static bool ParseInt(const std::string& text, long long& out);
    static bool ParseDouble(const std::string& text, double& out);
    static bool ParseBool(const std::string& text, bool& out);  // true/false, on/off, yes/no, 1/0
    // One-line form of a text: backslash, newline, tab and quote escaped.
    static std::string Escape(const std::string& text);
};

}  // namespace engine
