#pragma once
// The `service NAME ARGS...` command of scenario scripts: each fake service
// registers a handler under its name with a one-line usage text. A handler gets the
// arguments (quotes already removed) and an output stream for what it prints, and
// returns an error text, empty on success.

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

class ScriptServices {
public:
    using Handler = std::function<std::string(const std::vector<std::string>& args, std::ostream& out)>;

    static void Register(const std::string& name, std::string usage, Handler handler);
    // Puts `front` before the handler registered under `name`: it sees the
    // arguments first and answers nullopt to pass them on.
    using FrontHandler =
        std::function<std::optional<std::string>(const std::vector<std::string>& args, std::ostream& out)>;
    static void Extend(const std::string& name, const std::string& usage, FrontHandler front);
    static std::string Run(const std::string& name, const std::vector<std::string>& args, std::ostream& out);
    static void Clear();

    // For fakes scripted with Configure(key, value) (throwing std::invalid_argument
    // on bad input) and a Calls() record: `service NAME KEY=VALUE...` configures,
    // `service NAME calls` prints the records, one a line.
    template <class Fake>
    static void RegisterKeyValueFake(const std::string& name, const std::string& usage, Fake& fake);
    static void PrintCall(std::ostream& out, const std::string& service, const std::string& operation,
                          const std::map<std::string, std::string>& fields);

    // Helpers for handlers: "key=value" arguments, and numbers.
    static bool SplitKeyValue(const std::string& arg, std::string& key, std::string& value);
    static bool ParseInt(const std::string& text, long long& out);
    static bool ParseDouble(const std::string& text, double& out);
    static bool ParseBool(const std::string& text, bool& out);  // true/false, on/off, yes/no, 1/0
    // One-line form of a text: backslash, newline, tab and quote escaped.
    static std::string Escape(const std::string& text);
};

template <class Fake>
void ScriptServices::RegisterKeyValueFake(const std::string& name, const std::string& usage, Fake& fake) {
    Register(name, usage + " | calls", [&fake, name](const std::vector<std::string>& args, std::ostream& out) {
        if (args.empty()) return std::string("missing KEY=VALUE");
        for (const auto& arg : args) {
            if (arg == "calls") {
                for (const auto& c : fake.Calls()) PrintCall(out, name, c.Operation, c.Fields);
                continue;
            }
            std::string key, value;
            if (!SplitKeyValue(arg, key, value)) return "expected KEY=VALUE, got \"" + arg + "\"";
            try {
                fake.Configure(key, value);
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        }
        return std::string{};
    });
}

}  // namespace engine
