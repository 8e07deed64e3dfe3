/*
 * Serves the operator console: its pages, and a JSON interface for remote values, analytics,
 * leaderboards and players. Handle splits requests by path; File gives out assets, while Api deals
 * with sign-in, finds the session, tests the CSRF token of a changing request and lets Route
 * choose the method that asks the store. Sessions and failed sign-ins live in memory under one
 * mutex, so they end with the process, while the rest goes through the store. Sign-in has to come
 * first, because it makes both the cookie and the CSRF token that later calls need.
 */
#include "server/ConsoleService.h"

#include <openssl/crypto.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <deque>

#include "contract/BackendSettings.h"
#include "contract/TextRules.h"
#include "server/BackendService.h"
#include "server/ConsoleAssets.h"
#include "server/ConsoleRemoteValues.h"
#include "server/ConsoleStore.h"
#include "server/CryptoUtil.h"

namespace server {
namespace {

using nlohmann::json;
using Clock = std::chrono::system_clock;

constexpr const char* kCookie = "vantorel_console";
constexpr const char* kApi = "/v1/console/";
const char* const kBoards[] = {"Top 3 minutes", "Top 10 minutes"};
// The files the sign-in page needs; every other file needs a session.
const char* const kPublicFiles[] = {"index.html", "console.css", "common.js", "signin.js"};

ConsoleResponse Json(int status, const json& body) {
    ConsoleResponse r;
    r.Status = status;
    r.Body = body.dump();
    return r;
}

// Builds the error shape the callers share: an error object with code and message, plus fields
// when a message belongs to a certain input. The default argument is a JSON null, which leaves
// fields out altogether.
ConsoleResponse Error(int status, const std::string& code, const std::string& message, const json& fields = json()) {
    json e = {{"code", code}, {"message", message}};
    if (!fields.is_null()) e["fields"] = fields;
    return Json(status, {{"error", e}});
}

// With a start position of 0, rfind can only match at the beginning, so a long text is not
// searched through.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The name is looked up as given and the callers here pass lower case, so the request's header map
// has to answer to lower-case names. An absent header and an empty one read the same.
std::string Header(const ConsoleRequest& r, const std::string& name) {
    const auto it = r.Headers.find(name);
    return it == r.Headers.end() ? std::string() : it->second;
}

std::string QueryValue(const ConsoleRequest& r, const std::string& name) {
    const auto it = r.Query.find(name);
    return it == r.Query.end() ? std::string() : it->second;
}

std::optional<std::int64_t> ParseInt(const std::string& text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be the number: 12x stops before the end and is refused, as are an
    // empty text, a leading space or plus sign, and a value beyond 64 bits. A minus sign is
    // accepted, so callers that need a lower bound test it themselves.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::string CookieValue(const ConsoleRequest& r) {
    const std::string cookies = Header(r, "cookie");
    const std::string want = std::string(kCookie) + "=";
    std::size_t at = 0;
    // Walks the header part by part. For "a=1; vantorel_console=abc" the first part is "a=1", then
    // the separator and space are skipped and the second part yields "abc". Matching on the name
    // with its equals sign keeps a longer cookie name that begins the same way from being taken;
    // the first match wins.
    while (at < cookies.size()) {
        while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
        const auto end = cookies.find(';', at);
        const std::string part = cookies.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (StartsWith(part, want)) return part.substr(want.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

// A digest that is empty when the digest itself failed (then nothing matches).
std::string Digest(const std::string& text) { return CryptoUtil::Sha256Hex(text).value_or(std::string()); }

bool SameSecret(const std::string& a, const std::string& b) {
    // Equal-length digests, compared in constant time, so the time taken says
    // nothing about the secret.
    const std::string da = Digest(a);
    const std::string db = Digest(b);
    // The empty test matters: two digests that both failed would otherwise be equal and let any
    // token through. CRYPTO_memcmp needs equal lengths, so the sizes are compared before it.
    return !da.empty() && da.size() == db.size() && CRYPTO_memcmp(da.data(), db.data(), da.size()) == 0;
}

// UTC text of a time: "%Y-%m-%d" for a day, "%Y-%m-%dT%H:%M:%SZ" for a moment.
std::string Utc(Clock::time_point t, const char* format) {
    // gmtime_r fills the caller's own tm, so requests on several threads do not share a buffer.
    // The longer of the two formats takes 20 characters and a terminator, which fits the 32 below.
    const std::time_t secs = Clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}
std::string Day(Clock::time_point t) { return Utc(t, "%Y-%m-%d"); }
std::string IsoTime(Clock::time_point t) { return Utc(t, "%Y-%m-%dT%H:%M:%SZ"); }

// Trimmed, 1-40 characters, no control characters: the name the operator gives at
// sign-in, stored with each change.
// Under the rules of the names players see (it shows in the console's log), and at most 40 bytes.
std::optional<std::string> OperatorName(const std::string& raw) {
    NameCheck check = CheckName(raw, 40);
    // The second test counts bytes: a name of 21 two-byte letters takes 42 and is refused.
    if (check.Problem != NameProblem::None || check.Name.size() > 40) return std::nullopt;
    return std::move(check.Name);
}

// A CSV field: quoted, and a text a spreadsheet would take for a formula is
// prefixed so it stays text.
std::string CsvField(const std::string& text) {
    // The text =1+1 becomes "'=1+1" and the text a"b becomes "a""b". Since the field is quoted
    // throughout, commas and line breaks inside it need no treatment of their own.
    std::string out = "\"";
    if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string AuthorOf(const ConsoleValuesVersion& v) {
    return v.Author.empty() ? "(published without the console)" : v.Author;
}

json VersionJson(const ConsoleValuesVersion& v, const ConsoleValuesVersion* previous) {
    json changed = json::array();
    // Lists the catalogue keys whose value differs from the previous version, or from the initial
    // values when there is no previous one. A key missing from a set counts as null, so a key
    // added to the catalogue later shows as changed in the first version that holds it, and a key
    // gone from the catalogue is not listed.
    for (const auto& spec : RemoteValueCatalogue()) {
        const json before = previous ? previous->Values.value(spec.Key, json()) : spec.Initial;
        if (v.Values.value(spec.Key, json()) != before) changed.push_back(spec.Key);
    }
    json out = {{"version", v.Version}, {"author", AuthorOf(v)},           {"created_at", v.CreatedAt},
                {"comment", v.Comment}, {"restored_from", v.RestoredFrom}, {"changed", changed}};
    return out;
}

}  // namespace

struct ConsoleService::Impl {
    // What the server remembers of one sign-in. Csrf is handed to the page in JSON and must come
    // back in a header; Created limits the total age and LastSeen the idle time.
    struct Session {
        std::string Operator;
        std::string Csrf;
        Clock::time_point Created;
        Clock::time_point LastSeen;
    };

    // Of these only OperatorToken is replaced after construction, under Mutex, so a reader of the
    // token takes the lock and copies it.
    ConsoleSettings Settings;
    std::unique_ptr<ConsoleStore> Store;
    std::mutex Mutex;         // guards the sessions and the sign-in failures
    // Keyed by the digest of the cookie's value, not the value itself, so the contents of this map
    // cannot be used as a cookie.
    std::map<std::string, Session> Sessions;
    // Times of failed sign-ins by remote address, oldest first, because new ones are appended;
    // pruning can therefore stop at the first recent one.
    std::map<std::string, std::deque<Clock::time_point>> Failures;
    // The same times over all addresses together, so that attempts spread over many addresses
    // still meet a limit.
    std::deque<Clock::time_point> AllFailures;

    // The session of the request's cookie, when it is still valid (and touched).
    std::optional<Session> Find(const ConsoleRequest& r) {
        // Answers a copy, so the caller can go on using the operator and token after the lock is
        // released, even if another request ends the session meanwhile.
        const std::string id = CookieValue(r);
        if (id.empty()) return std::nullopt;
        std::lock_guard lock(Mutex);
        const std::string key = Digest(id);
        if (key.empty()) return std::nullopt;
        const auto it = Sessions.find(key);
        if (it == Sessions.end()) return std::nullopt;
        const auto now = Settings.Now();
        // Either limit ends the session: too long without a request, or too old however busy it
        // is. An ended session is removed when its cookie turns up again; SignIn sweeps out those
        // that do not return.
        if (now - it->second.LastSeen > Settings.SessionIdle || now - it->second.Created > Settings.SessionMax) {
            Sessions.erase(it);
            return std::nullopt;
        }
        it->second.LastSeen = now;
        return it->second;
    }

    // Used both to set the cookie and to remove it, so name and path agree, which a browser needs
    // to replace the old one. An age of 0 removes it. Secure is added only under TLS, because a
    // browser would not send such a cookie back over plain HTTP.
    std::string CookieHeader(const std::string& value, long maxAge, bool tls) const {
        std::string c = std::string(kCookie) + "=" + value +
                        "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(maxAge);
        if (tls) c += "; Secure";
        return c;
    }

    // Refuses a cross-site request: an Origin header, where the browser sends one,
    // must name this host.
    static bool SameOrigin(const ConsoleRequest& r) {
        const std::string origin = Header(r, "origin");
        if (origin.empty()) return true;
        const auto scheme = origin.find("://");
        return scheme != std::string::npos && origin.substr(scheme + 3) == Header(r, "host");
    }

    // Checks run from cheap to costly: request form, failure limits, configuration, body, name,
    // token, then the look-alike names from the store. The mutex is taken in three short blocks
    // rather than throughout, so hashing the token and asking the store do not hold up other
    // requests.
    ConsoleResponse SignIn(const ConsoleRequest& r) {
        if (!StartsWith(Header(r, "content-type"), "application/json"))
            return Error(415, "json_required", "Send the sign-in as JSON.");
        if (!SameOrigin(r)) return Error(403, "cross_site", "The sign-in came from another site.");
        const auto now = Settings.Now();
        std::string operatorToken;  // a reload may change it
        {
            std::lock_guard lock(Mutex);
            operatorToken = Settings.OperatorToken;
            // Indexing creates an empty list for an address not seen before. Times over a minute
            // old are dropped from the front, which makes the limit a sliding window.
            auto& list = Failures[r.RemoteAddress];
            while (!list.empty() && now - list.front() > std::chrono::minutes(1)) list.pop_front();
            while (!AllFailures.empty() && now - AllFailures.front() > std::chrono::minutes(1))
                AllFailures.pop_front();
            // With a limit of 5, five failures within the last minute refuse the next attempt,
            // even one with the right token. The refused attempt is not recorded, so waiting is
            // enough to be let in again.
            if (static_cast<int>(list.size()) >= Settings.FailedSignInsPerMinute ||
                static_cast<int>(AllFailures.size()) >= Settings.FailedSignInsPerMinuteInAll)
                return Error(429, "too_many_attempts", "Too many failed sign-ins; wait a minute.");
        }
        // An empty configured token has to stop here; otherwise an empty token in the request
        // would match it.
        if (operatorToken.empty())
            return Error(503, "not_configured", "The server has no operator token; start it with one.");
        // With exceptions turned off, a body that is not JSON gives a discarded value, which is no
        // object and so ends in the same bad_request answer.
        const json body = json::parse(r.Body, nullptr, false);
        if (!body.is_object() || !body.contains("token") || !body["token"].is_string() || !body.contains("operator") ||
            !body["operator"].is_string())
            return Error(400, "bad_request", "The sign-in needs an operator name and a token.");
        const auto name = OperatorName(body["operator"].get<std::string>());
        if (!name) return Error(400, "bad_operator", "Your name must be 1 to 40 characters.");
        // Only a wrong token counts as a failure; a malformed body or a refused name has returned
        // before this point.
        if (!SameSecret(body["token"].get<std::string>(), operatorToken)) {
            std::lock_guard lock(Mutex);
            // Addresses whose failures are all over a minute old are forgotten.
            if (Failures.size() > 1000)
                std::erase_if(Failures, [&](const auto& item) {
                    // The lists left empty by the lookup above go too. The empty test has to come
                    // first, since back() on an empty deque is undefined.
                    return item.second.empty() || now - item.second.back() > std::chrono::minutes(1);
                });
            Failures[r.RemoteAddress].push_back(now);
            AllFailures.push_back(now);
            return Error(401, "bad_token", "That is not the operator token.");
        }
        // Only a caller holding the token learns which names the log holds.
        if (const auto& skeletonOf = Settings.NameSkeleton) {
            // Two different names with the same skeleton would be hard to tell apart in the log.
            // The operator's own earlier name is let through by the exact comparison, and an empty
            // skeleton matches nothing.
            const std::string skeleton = skeletonOf(*name);
            for (const auto& other : Store->OperatorNames())
                if (other != *name && !skeleton.empty() && skeletonOf(other) == skeleton)
                    return Error(400, "bad_operator", "That name looks like another operator's name; use your own.");
        }
        // Two independent random values: id goes only into the cookie, which scripts cannot read,
        // and csrf goes to the page, which must send it back in a header.
        const std::string id = CryptoUtil::RandomHex(32);
        const std::string csrf = CryptoUtil::RandomHex(32);
        // An empty text means that the random source or the digest failed. Going on would give a
        // guessable cookie, or file the session under an empty key.
        if (id.empty() || csrf.empty() || Digest(id).empty())
            return Error(500, "internal", "The server could not make a session.");
        {
            std::lock_guard lock(Mutex);
            // Success clears the failures of this address only; AllFailures keeps its times until
            // they age out.
            Failures.erase(r.RemoteAddress);
            // Drop ended sessions, then the least recently used ones beyond the cap.
            for (auto it = Sessions.begin(); it != Sessions.end();) {
                const bool ended =
                    now - it->second.LastSeen > Settings.SessionIdle || now - it->second.Created > Settings.SessionMax;
                it = ended ? Sessions.erase(it) : std::next(it);
            }
            // The loop makes room before the insert, so the cap holds afterwards: with a cap of 3
            // and three live sessions, the one with the oldest LastSeen goes and the new one takes
            // its place. Its operator has to sign in again.
            while (Sessions.size() >= Settings.MaxSessions) {
                auto oldest = std::min_element(Sessions.begin(), Sessions.end(), [](const auto& a, const auto& b) {
                    return a.second.LastSeen < b.second.LastSeen;
                });
                Sessions.erase(oldest);
            }
            Sessions[Digest(id)] = {*name, csrf, now, now};
        }
        // Written after the lock is released, so a slow store does not block requests that need a
        // session.
        Store->Record(*name, "sign_in", json{{"address", r.RemoteAddress}}.dump());
        auto response = Json(200, SessionJson(*name, csrf, now));
        // This is the one place where the raw id leaves the server. The cookie's age follows
        // SessionMax; the shorter idle limit is kept by Find, not by the browser.
        response.Headers.emplace_back("Set-Cookie",
                                      CookieHeader(id, static_cast<long>(Settings.SessionMax.count()), r.Tls));
        return response;
    }

    // The time given is the latest possible end. An idle session ends earlier, and requests do not
    // move this time, because it is counted from the sign-in.
    json SessionJson(const std::string& name, const std::string& csrf, Clock::time_point created) const {
        return {{"operator", name}, {"csrf", csrf}, {"expires_at", IsoTime(created + Settings.SessionMax)}};
    }

    // The session is removed on the server as well as in the browser, so a copy of the cookie
    // stops working too. Only the session of this cookie ends; the same operator's other sign-ins
    // stay.
    ConsoleResponse SignOut(const ConsoleRequest& r, const Session& s) {
        {
            std::lock_guard lock(Mutex);
            Sessions.erase(Digest(CookieValue(r)));
        }
        Store->Record(s.Operator, "sign_out", "{}");
        ConsoleResponse response;
        response.Status = 204;
        response.Headers.emplace_back("Set-Cookie", CookieHeader("", 0, r.Tls));
        return response;
    }

    ConsoleResponse File(const ConsoleRequest& r) {
        if (r.Method != "GET" && r.Method != "HEAD") return Error(405, "method_not_allowed", "Only GET here.");
        // The redirect adds the slash, without which the browser would resolve the page's relative
        // links against the directory above.
        if (r.Path == "/console") {
            ConsoleResponse redirect;
            redirect.Status = 301;
            redirect.Headers.emplace_back("Location", "/console/");
            return redirect;
        }
        // The path /console/common.js gives common.js; /console/ gives an empty name, which stands
        // for the sign-in page.
        std::string name = r.Path.substr(std::string("/console/").size());
        if (name.empty()) name = "index.html";
        // The name is only looked up among the known assets, so a path with dots in it cannot
        // reach the file system. An unknown name answers 404 with or without a session.
        const ConsoleAsset* asset = FindConsoleAsset(name);
        if (!asset) return Error(404, "not_found", "No such page.");
        const bool open = std::find(std::begin(kPublicFiles), std::end(kPublicFiles), name) != std::end(kPublicFiles);
        if (!open && !Find(r)) {
            // A page is opened by a person, who is sent to the sign-in page; a script or style is
            // fetched by a page, for which a plain 401 is clearer than HTML in its place. The
            // length test keeps the subtraction from wrapping around.
            if (name.size() > 5 && name.substr(name.size() - 5) == ".html") {
                ConsoleResponse redirect;
                redirect.Status = 303;
                redirect.Headers.emplace_back("Location", "/console/");
                return redirect;
            }
            return Error(401, "no_session", "Sign in first.");
        }
        ConsoleResponse response;
        response.ContentType = std::string(asset->ContentType);
        response.Body = std::string(asset->Data);
        return response;
    }

    ConsoleResponse Api(const ConsoleRequest& r) {
        const std::string route = r.Path.substr(std::string(kApi).size());
        // Signing in is handled before the session lookup, because the caller has none yet.
        // Reading or deleting the session goes on to the checks below like any other call.
        if (route == "session") {
            if (r.Method == "POST") return SignIn(r);
        }
        const auto session = Find(r);
        if (!session) return Error(401, "no_session", "Sign in first.");
        // Reading calls skip these tests, so a route that changes something must not be offered
        // under GET or HEAD.
        if (r.Method != "GET" && r.Method != "HEAD") {
            const std::string token = Header(r, "x-csrf-token");
            // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes
            // from both sides. The header token is needed besides the cookie, since a browser
            // attaches the cookie by itself.
            if (token.empty() || token.size() != session->Csrf.size() ||
                CRYPTO_memcmp(token.data(), session->Csrf.data(), token.size()) != 0 || !SameOrigin(r))
                return Error(403, "csrf_refused", "The request lacks this session's CSRF token.");
            // A DELETE is exempt because it is used here only to sign out, and SignOut reads no
            // body.
            if (r.Method != "DELETE" && !StartsWith(Header(r, "content-type"), "application/json"))
                return Error(415, "json_required", "Send the request as JSON.");
        }
        try {
            return Route(r, route, *session);
        } catch (const std::exception&) {
            // The store's own texts stay in the server; the caller gets a stable code.
            return Error(500, "internal", "The server could not complete the request.");
        }
    }

    // A branch is chosen by path alone and returns only if the method fits. A known path with
    // another method therefore falls out of the chain to the 405 at the end, while an unknown path
    // gets 404. A new route has to keep this form.
    ConsoleResponse Route(const ConsoleRequest& r, const std::string& route, const Session& s) {
        const bool get = r.Method == "GET" || r.Method == "HEAD";
        if (route == "session") {
            if (get) return Json(200, SessionJson(s.Operator, s.Csrf, s.Created));
            if (r.Method == "DELETE") return SignOut(r, s);
        } else if (route == "remote-values") {
            if (get) return RemoteValues();
        } else if (route == "remote-values/versions") {
            if (r.Method == "POST") return SaveValues(r, s);
        } else if (StartsWith(route, "remote-values/versions/")) {
            std::string rest = route.substr(std::string("remote-values/versions/").size());
            // The suffix has 8 characters. For 7/restore the size is 9, the suffix is cut and 7 is
            // left as the number; a bare /restore is not longer than 8, stays whole and fails as a
            // number.
            const bool restore = rest.size() > 8 && rest.substr(rest.size() - 8) == "/restore";
            if (restore) rest.resize(rest.size() - 8);
            const auto number = ParseInt(rest);
            if (!number) return Error(404, "not_found", "No such version.");
            if (restore && r.Method == "POST") return Restore(r, s, *number);
            if (!restore && get) return OneVersion(*number);
        } else if (route == "analytics" || route == "analytics.csv") {
            if (get) return Analytics(r, route == "analytics.csv");
        } else if (route == "leaderboards") {
            if (get) return Leaderboard(r);
        } else if (route == "leaderboards/reset") {
            if (r.Method == "POST") return ResetBoard(r, s);
        } else if (route == "timed-refusals") {
            if (get) return TimedRefusals();
        } else if (route == "players") {
            if (get) return FindPlayers(r);
        } else if (StartsWith(route, "players/")) {
            std::string id = route.substr(std::string("players/").size());
            // The same scheme as for restore, with a suffix of 13 characters: p1/display-name is
            // cut to p1.
            const bool rename = id.size() > 13 && id.substr(id.size() - 13) == "/display-name";
            if (rename) id.resize(id.size() - 13);
            // Bounds the id before it reaches the store. A slash still present means a deeper path
            // that no route serves.
            if (id.empty() || id.size() > 64 || id.find('/') != std::string::npos)
                return Error(404, "not_found", "No such player.");
            if (rename && r.Method == "POST") return Rename(r, s, id);
            if (!rename && get) return Player(id);
        } else {
            return Error(404, "not_found", "No such console call.");
        }
        return Error(405, "method_not_allowed", "That method is not allowed here.");
    }

    // Gives the page all it needs for editing: the values in force, the limits of each key and the
    // recent history. Before anything has been saved, the game's initial values are shown and live
    // is null. The live version number is what the page sends back as base_version.
    ConsoleResponse RemoteValues() {
        const auto live = Store->LiveRemoteValues();
        const json values = live ? live->Values : ConsoleRemoteValues::InitialSet();
        json keys = json::array();
        // Going by the catalogue rather than the saved set means a key added since the last save
        // appears with its initial value, and a key no longer in the catalogue disappears.
        for (const auto& spec : RemoteValueCatalogue()) {
            json k = {{"key", spec.Key},
                      {"type", RemoteValueTypeName(spec.Type)},
                      {"value", values.value(spec.Key, spec.Initial)},
                      {"initial", spec.Initial},
                      {"description", spec.Description}};
            // Min and Max have two meanings: the length of a text, or the range of a number. They
            // are sent under different names so the page need not know this; a boolean gets
            // neither.
            if (spec.Type == RemoteValueType::Text) {
                k["min_length"] = spec.Min;
                k["max_length"] = spec.Max;
                k["pattern"] = spec.Pattern;
                k["pattern_help"] = spec.PatternHelp;
            } else if (spec.Type != RemoteValueType::Boolean) {
                k["min"] = spec.Min;
                k["max"] = spec.Max;
            }
            keys.push_back(std::move(k));
        }
        // One more than shown, so the oldest shown can list what it changed.
        const auto recent = Store->RecentRemoteValues(21);
        json versions = json::array();
        // Each version is compared with the next entry, which is the older one. With 21 entries
        // the twentieth still has a neighbour; with only 5 in all, the fifth has none and is
        // compared with the initial values.
        for (std::size_t i = 0; i < recent.size() && i < 20; ++i)
            versions.push_back(VersionJson(recent[i], i + 1 < recent.size() ? &recent[i + 1] : nullptr));
        json live_json = nullptr;
        if (live)
            live_json = {{"version", live->Version}, {"author", AuthorOf(*live)}, {"created_at", live->CreatedAt}};
        return Json(200, {{"live", live_json}, {"keys", keys}, {"versions", versions}});
    }

    ConsoleResponse OneVersion(std::int64_t number) {
        const auto v = Store->RemoteValues(number);
        if (!v) return Error(404, "not_found", "No such version.");
        json out = VersionJson(*v, nullptr);
        // The list was worked out without a predecessor, so it would show differences from the
        // initial values and not what this version changed.
        out.erase("changed");
        out["values"] = v->Values;
        return Json(200, out);
    }

    // The common end of SaveValues and Restore. The set passes two checks, first against the
    // catalogue with a message per key, then by the backend's own rules, and only then reaches the
    // store. A failure at any step returns before the save.
    ConsoleResponse Save(const Session& s, std::int64_t base, json values, std::string comment,
                         std::int64_t restoredFrom) {
        json normalised;
        const auto problems = ConsoleRemoteValues::Check(values, normalised);
        if (!problems.empty()) {
            json fields = json::object();
            for (const auto& [k, m] : problems) fields[k] = m;
            return Error(422, "invalid_values", "Some values are not valid; nothing was saved.", fields);
        }
        PublishRemoteValuesRequest publish;
        for (const auto& spec : RemoteValueCatalogue()) {
            // Check found no problem, so each catalogue key is present here with the right type;
            // without that, the typed reads below would throw.
            const json& v = normalised[spec.Key];
            switch (spec.Type) {
                case RemoteValueType::Boolean: publish.Values[spec.Key] = v.get<bool>(); break;
                case RemoteValueType::Integer: publish.Values[spec.Key] = v.get<std::int64_t>(); break;
                case RemoteValueType::Double: publish.Values[spec.Key] = v.get<double>(); break;
                case RemoteValueType::Text: publish.Values[spec.Key] = v.get<std::string>(); break;
            }
        }
        // Held to the backend's rules of any published set; the set, who saved it
        // and why, and the log entry are then written together.
        const auto checked = BackendService::CheckRemoteValues(publish);
        if (!checked) return Error(422, "invalid_values", checked.Error().Message);
        ConsoleValuesVersion details;
        details.Author = s.Operator;
        details.Comment = std::move(comment);
        details.RestoredFrom = restoredFrom;
        // base is the version the operator was looking at. An empty answer is reported as a
        // conflict, so of two operators who started from the same version the second is told to
        // reload instead of overwriting the first.
        const auto version = Store->SaveRemoteValues(checked.Value(), base, details);
        if (!version)
            return Error(409, "version_conflict",
                         "Someone saved a newer version meanwhile; reload the page to see it before you save.");
        return Json(201, {{"version", *version}});
    }

    static std::optional<std::int64_t> BaseVersion(const json& body) {
        // A number written as 3.0 is not an integer to the JSON library and is refused. The object
        // test comes first, so a caller that got a value knows that the body is an object.
        if (!body.is_object() || !body.contains("base_version") || !body["base_version"].is_number_integer())
            return std::nullopt;
        return body["base_version"].get<std::int64_t>();
    }

    ConsoleResponse SaveValues(const ConsoleRequest& r, const Session& s) {
        const json body = json::parse(r.Body, nullptr, false);
        const auto base = BaseVersion(body);
        // The base test has to stay on the left: it also shows that the body is an object before
        // its members are read.
        if (!base || !body.contains("values")) return Error(400, "bad_request", "Send base_version and values.");
        std::string comment;
        if (body.contains("comment")) {
            // A NUL would end the note in a database's text column.
            if (!body["comment"].is_string() || body["comment"].get<std::string>().size() > 200 ||
                !IsUtf8Text(body["comment"].get<std::string>()))
                return Error(400, "bad_comment", "The note must be a text of at most 200 characters.");
            comment = body["comment"].get<std::string>();
        }
        // A plain save passes 0 where Restore passes the number of the version it copied.
        return Save(s, *base, body["values"], comment, 0);
    }

    ConsoleResponse Restore(const ConsoleRequest& r, const Session& s, std::int64_t number) {
        const json body = json::parse(r.Body, nullptr, false);
        const auto base = BaseVersion(body);
        if (!base) return Error(400, "bad_request", "Send base_version.");
        const auto old = Store->RemoteValues(number);
        if (!old) return Error(404, "not_found", "No such version.");
        // The old set is saved again as a new version and passes the same checks as an edited one.
        // A version from before a key joined the catalogue is therefore refused, with that key
        // named.
        return Save(s, *base, old->Values, "Restored version " + std::to_string(number), number);
    }

    // One figure of the analytics page, a value per day.
    struct Column {
        std::string Csv;  // the CSV header
        std::string Group;
        std::string Label;
        std::vector<std::int64_t> Values;
    };

    // Turns stored rows of day, name and key into columns of equal length. All columns start at
    // zero, so days without a row need no special case, and rows that land in the same column and
    // day add up.
    std::vector<Column> Columns(const ConsoleAnalytics& f, const std::vector<std::string>& days) {
        std::map<std::string, std::size_t> dayIndex;
        for (std::size_t i = 0; i < days.size(); ++i) dayIndex[days[i]] = i;
        std::vector<Column> columns;
        // Finds a column by its heading or appends it. Group and label count only on creation,
        // which is why later calls for the fixed columns pass them empty. The reference lasts
        // until the next append to the vector, so it is used within one statement and not kept.
        auto column = [&](const std::string& csv, const std::string& group, const std::string& label) -> Column& {
            for (auto& c : columns)
                if (c.Csv == csv) return c;
            columns.push_back({csv, group, label, std::vector<std::int64_t>(days.size(), 0)});
            return columns.back();
        };
        // Fixed columns first so the CSV and the charts keep their order.
        for (const char* mode : {"Practice", "3 Minutes", "10 Minutes"})
            column(std::string("hands ") + mode, "hands_by_mode", mode);
        for (const char* mode : {"3 Minutes", "10 Minutes"})
            column(std::string("timed games ") + mode, "timed_games", mode);
        column("store visits", "store_visits", "");
        column("store panel shown", "store_popups", "");
        column("free refills", "free_refills", "count");
        column("free refill coins", "free_refills", "coins");
        column("wheel spins", "wheel_spins", "count");
        column("wheel coins won", "wheel_spins", "coins_won");
        const std::pair<const char*, const char*> shares[] = {{"post_hand_facebook_suggested", "suggested"},
                                                              {"post_hand_facebook_started", "started"},
                                                              {"post_hand_facebook_success", "success"},
                                                              {"post_hand_facebook_failed", "failed"}};
        for (const auto& [event, label] : shares) column(std::string("shares ") + label, "shares", label);

        for (const auto& e : f.Events) {
            const auto at = dayIndex.find(e.Day);
            // The rows may cover a day outside the list, which has no position here and is
            // skipped.
            if (at == dayIndex.end()) continue;
            const std::size_t i = at->second;
            // Gives rows without a key a visible heading instead of an empty one.
            const std::string key = e.Key.empty() ? "(none)" : e.Key;
            // Keys not among the fixed columns, such as a new mode or product, get their own
            // column here, behind the fixed ones and in the order in which they first occur.
            if (e.Name == "hand_played")
                column("hands " + key, "hands_by_mode", key).Values[i] += e.Count;
            else if (e.Name == "screen" && (e.Key == "3 Minutes" || e.Key == "10 Minutes"))
                column("timed games " + e.Key, "timed_games", e.Key).Values[i] += e.Count;
            else if (e.Name == "screen" && e.Key == "Store")
                column("store visits", "", "").Values[i] += e.Count;
            else if (e.Name == "store_popup")
                column("store panel shown", "", "").Values[i] += e.Count;
            else if (e.Name == "buy_clicked")
                column("buy clicked " + key, "buy_clicks_by_product", key).Values[i] += e.Count;
            else if (e.Name == "free_refill") {
                column("free refills", "", "").Values[i] += e.Count;
                // The number of refills comes from Count and the coins from Sum: 3 refills of 500
                // coins each add 3 to one column and 1500 to the other. The wheel below works the
                // same way.
                column("free refill coins", "", "").Values[i] += e.Sum;
            } else if (e.Name == "free_wheel_spin") {
                column("wheel spins", "", "").Values[i] += e.Count;
                column("wheel coins won", "", "").Values[i] += e.Sum;
            } else {
                // Only the four share events match; other event names add nothing to the page.
                for (const auto& [event, label] : shares)
                    if (e.Name == event) column(std::string("shares ") + label, "", "").Values[i] += e.Count;
            }
        }
        for (const auto& p : f.Purchases) {
            const auto at = dayIndex.find(p.Day);
            if (at != dayIndex.end())
                column("purchases " + p.Key, "purchases_by_product", p.Key).Values[at->second] += p.Count;
        }
        return columns;
    }

    // Serves both forms of the same figures, so the file and the charts cannot differ in what they
    // count. The CSV returns early and leaves out the score distribution and totals.
    ConsoleResponse Analytics(const ConsoleRequest& r, bool csv) {
        const auto started = std::chrono::steady_clock::now();
        std::int64_t count = 30;
        if (const std::string d = QueryValue(r, "days"); !d.empty()) {
            const auto n = ParseInt(d);
            if (!n || *n < 1 || *n > 90) return Error(400, "bad_days", "days must be 1 to 90.");
            count = *n;
        }
        const auto now = Settings.Now();
        std::vector<std::string> days;
        // Runs from the oldest day to today: a count of 3 gives i = 2, 1, 0. The days are UTC,
        // which has no daylight saving, so steps of 24 hours neither skip nor repeat a day.
        for (std::int64_t i = count - 1; i >= 0; --i) days.push_back(Day(now - std::chrono::hours(24 * i)));
        // The oldest day is enough as a lower bound; Columns drops what does not belong to the
        // list.
        const ConsoleAnalytics figures = Store->Analytics(days.front());
        const auto columns = Columns(figures, days);
        if (csv) {
            ConsoleResponse response;
            response.ContentType = "text/csv; charset=utf-8";
            response.Headers.emplace_back("Content-Disposition", "attachment; filename=\"vantorel-analytics.csv\"");
            std::string text = "day";
            // Headings can hold product names from events and so need quoting; the figures are
            // integers and are written as they are.
            for (const auto& c : columns) text += "," + CsvField(c.Csv);
            text += "\r\n";
            for (std::size_t i = 0; i < days.size(); ++i) {
                text += days[i];
                for (const auto& c : columns) text += "," + std::to_string(c.Values[i]);
                text += "\r\n";
            }
            response.Body = std::move(text);
            return response;
        }
        // The ordered type keeps the columns in the order Columns made them. The groups are set up
        // empty so that one without data is still present; store_visits and store_popups are
        // missing here because they become plain lists below.
        nlohmann::ordered_json out = {{"days", days},
                                      {"hands_by_mode", nlohmann::ordered_json::object()},
                                      {"timed_games", nlohmann::ordered_json::object()},
                                      {"buy_clicks_by_product", nlohmann::ordered_json::object()},
                                      {"purchases_by_product", nlohmann::ordered_json::object()},
                                      {"free_refills", nlohmann::ordered_json::object()},
                                      {"wheel_spins", nlohmann::ordered_json::object()},
                                      {"shares", nlohmann::ordered_json::object()}};
        for (const auto& c : columns) {
            if (c.Label.empty())
                out[c.Group] = c.Values;
            else
                out[c.Group][c.Label] = c.Values;
        }
        nlohmann::ordered_json scores = nlohmann::ordered_json::object();
        for (const char* board : kBoards) {
            json labels = json::array(), players = json::array();
            for (const auto& b : Store->ScoreDistribution(board, 10)) {
                labels.push_back(std::to_string(b.From) + "–" + std::to_string(b.To));
                players.push_back(b.Players);
            }
            scores[board] = {{"labels", labels}, {"players", players}};
        }
        out["score_distribution"] = scores;
        out["events_total"] = figures.EventsStored;
        out["events_not_counted_yet"] = figures.EventsNotCounted;
        // Measured on the steady clock, so a change of the system time during the request does not
        // distort it.
        out["computed_ms"] =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        // Json is not used here, because it takes the plain JSON type, which sorts its keys and
        // would lose the order kept so far.
        ConsoleResponse response;
        response.Body = out.dump();
        return response;
    }

    // A board name from a request is held against the fixed list before it goes to the store. The
    // comparison is exact, including case and spaces.
    static bool IsBoard(const std::string& board) {
        return std::find(std::begin(kBoards), std::end(kBoards), board) != std::end(kBoards);
    }
    static ConsoleResponse BadBoard() {
        return Error(400, "bad_board", "board must be \"Top 3 minutes\" or \"Top 10 minutes\".");
    }

    // The season's end: the operator names the board, and its scores go.
    ConsoleResponse ResetBoard(const ConsoleRequest& r, const Session& s) {
        const json body = json::parse(r.Body, nullptr, false);
        if (!body.is_object() || !body.contains("board") || !body["board"].is_string())
            return Error(400, "bad_request", "Send the board to reset.");
        const std::string board = body["board"].get<std::string>();
        if (!IsBoard(board)) return BadBoard();
        // The name goes along so the store knows who did it. The answer tells how many entries
        // were removed.
        const std::int64_t removed = Store->ResetBoard(board, s.Operator);
        return Json(200, {{"board", board}, {"removed", removed}});
    }

    ConsoleResponse TimedRefusals() {
        json refusals = json::array();
        for (const auto& c : Store->TimedRefusals())
            refusals.push_back({{"board", c.Board}, {"reason", c.Reason}, {"count", c.Count}});
        return Json(200, {{"refusals", refusals}});
    }

    ConsoleResponse Leaderboard(const ConsoleRequest& r) {
        const std::string board = QueryValue(r, "board");
        if (!IsBoard(board)) return BadBoard();
        std::int64_t start = 0, count = 25;
        if (const auto s = QueryValue(r, "start"); !s.empty()) {
            const auto n = ParseInt(s);
            // ParseInt accepts negative numbers, so the lower bound has to be tested here.
            if (!n || *n < 0) return Error(400, "bad_start", "start must be 0 or more.");
            start = *n;
        }
        if (const auto c = QueryValue(r, "count"); !c.empty()) {
            const auto n = ParseInt(c);
            // The upper bound limits the work of one request and keeps the cast to int below from
            // losing anything.
            if (!n || *n < 1 || *n > 100) return Error(400, "bad_count", "count must be 1 to 100.");
            count = *n;
        }
        const std::string q = QueryValue(r, "q");
        if (q.size() > 40) return Error(400, "bad_query", "The search is at most 40 characters.");
        const auto page = Store->Leaderboard(board, start, static_cast<int>(count), q);
        json rows = json::array();
        for (const auto& row : page.Rows)
            rows.push_back({{"position", row.Position},
                            {"player_id", row.PlayerId},
                            {"display_name", row.DisplayName},
                            {"score", row.Score}});
        return Json(200,
                    {{"board", board}, {"size", page.Size}, {"total", page.Total}, {"start", start}, {"rows", rows}});
    }

    ConsoleResponse FindPlayers(const ConsoleRequest& r) {
        const std::string q = QueryValue(r, "q");
        // An empty search is refused rather than passed on, and at most 20 players are asked for,
        // so this call does not serve to list them all.
        if (q.empty() || q.size() > 100) return Error(400, "bad_query", "Look up 1 to 100 characters.");
        json players = json::array();
        for (const auto& p : Store->FindPlayers(q, 20))
            players.push_back({{"player_id", p.PlayerId},
                               {"display_name", p.DisplayName},
                               {"created_at", p.CreatedAt},
                               {"last_login_at", p.LastLoginAt}});
        return Json(200, {{"players", players}});
    }

    ConsoleResponse Player(const std::string& id) {
        const auto p = Store->Player(id);
        if (!p) return Error(404, "not_found", "No such player.");
        // Collected as an object because the page reads balances by name. hands_played in the
        // answer is taken from the HandPlayed entry here and is an empty text when the player has
        // none.
        json balances = json::object();
        for (const auto& [k, v] : p->UserData) balances[k] = v;
        json stats = json::array();
        for (const auto& [n, v] : p->Statistics) stats.push_back({{"name", n}, {"value", v}});
        json purchases = json::array();
        for (const auto& x : p->Purchases)
            purchases.push_back({{"at", x.At},
                                 {"product_id", x.ProductId},
                                 {"currency", x.Currency},
                                 {"price", x.Price},
                                 {"validated", x.Validated}});
        json moderation = json::array();
        for (const auto& m : p->NameChanges)
            moderation.push_back(
                {{"at", m.At}, {"operator", m.Operator}, {"old_name", m.OldName}, {"new_name", m.NewName}});
        return Json(200, {{"player_id", p->Summary.PlayerId},
                          {"display_name", p->Summary.DisplayName},
                          {"created_at", p->Summary.CreatedAt},
                          {"last_login_at", p->Summary.LastLoginAt},
                          {"hands_played", balances.value("HandPlayed", "")},
                          {"balances", balances},
                          {"balances_updated_at", p->UserDataUpdatedAt},
                          {"statistics", stats},
                          {"purchases", purchases},
                          {"moderation", moderation}});
    }

    ConsoleResponse Rename(const ConsoleRequest& r, const Session& s, const std::string& id) {
        const json body = json::parse(r.Body, nullptr, false);
        // A null and a missing display_name differ: null is the request to remove the name, while
        // a missing one is an error, so a mistyped body cannot remove a name by accident.
        if (!body.is_object() || !body.contains("display_name") ||
            !(body["display_name"].is_string() || body["display_name"].is_null()))
            return Error(400, "bad_request", "Send display_name: a text, or null to remove the name.");
        std::optional<std::string> name;
        if (body["display_name"].is_string()) {
            auto checked = CheckOperatorDisplayName(body["display_name"].get<std::string>());
            if (!checked.second.empty())
                return Error(422, "invalid_display_name", checked.second, json{{"display_name", checked.second}});
            // The checked form is stored, not the raw input. For a null this step is passed over
            // and name stays empty, which tells the store to remove it.
            name = checked.first;
        }
        const auto& skeletonOf = Settings.NameSkeleton;
        // Empty when the name is being removed or when no skeleton function was configured.
        const std::string skeleton = name && skeletonOf ? skeletonOf(*name) : std::string();
        // The store makes the look-alike decision together with the change and answers which case
        // it was; only Done leads on to the success answer.
        switch (Store->SetDisplayName(id, name, skeleton, s.Operator)) {
            case ConsoleStore::Rename::Done: break;
            case ConsoleStore::Rename::NoPlayer: return Error(404, "not_found", "No such player.");
            case ConsoleStore::Rename::LooksLikeAnother: {
                const std::string why = "That name looks like another player's name.";
                return Error(422, "invalid_display_name", why, json{{"display_name", why}});
            }
        }
        return Json(200, {{"player_id", id}, {"display_name", name ? json(*name) : json(nullptr)}});
    }

    // The rules of the game's own renames.
    static std::pair<std::string, std::string> CheckOperatorDisplayName(const std::string& raw) {
        // Answers a pair: the name in its checked form and an empty message, or an empty name and
        // the reason for refusal. Callers have to test the message, not the name.
        const NameCheck check = CheckName(raw, BackendLimits::MaxDisplayNameLength);
        const std::string most = std::to_string(BackendLimits::MaxDisplayNameLength);
        switch (check.Problem) {
            case NameProblem::None: return {check.Name, {}};
            case NameProblem::Empty: return {{}, "A display name needs 1 to " + most + " characters."};
            case NameProblem::NotText: return {{}, "A display name cannot hold control characters."};
            case NameProblem::DirectionControl:
                return {{}, "A display name cannot hold characters that change the text direction."};
            case NameProblem::Invisible: return {{}, "A display name needs a visible character."};
            case NameProblem::Hidden:
                return {{}, "A display name cannot hold characters that hide in the text (zero-width, tags, "
                            "blanks, noncharacters or stacked marks)."};
            case NameProblem::TooLong: return {{}, "A display name needs 1 to " + most + " characters."};
        }
        // Reached only by a value outside the cases above, which is then refused rather than let
        // through.
        return {{}, "That display name is refused."};
    }
};

ConsoleService::ConsoleService(ConsoleSettings settings, std::unique_ptr<ConsoleStore> store)
    : mImpl(std::make_unique<Impl>()) {
    mImpl->Settings = std::move(settings);
    mImpl->Store = std::move(store);
}

// May be called while requests are being served. The next sign-in uses the new token; sessions
// already open stay valid, since they do not depend on it.
void ConsoleService::SetOperatorToken(std::string token) {
    std::lock_guard lock(mImpl->Mutex);
    mImpl->Settings.OperatorToken = std::move(token);
}

// Defined here and not in the header, because deleting Impl through the unique_ptr needs its
// complete type.
ConsoleService::~ConsoleService() = default;

ConsoleResponse ConsoleService::Handle(const ConsoleRequest& request) {
    // The prefix ends in a slash, so a path has to go deeper than /v1/console to count as an API
    // call. The headers below are added after either branch, so errors and redirects carry them
    // too.
    ConsoleResponse response = StartsWith(request.Path, kApi) ? mImpl->Api(request) : mImpl->File(request);
    // Only this server's own files and calls, never framed, never cached.
    response.Headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                                  "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    // Keeps a browser from guessing another type than the one declared, such as running a JSON
    // answer as a script.
    response.Headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.Headers.emplace_back("Referrer-Policy", "no-referrer");
    response.Headers.emplace_back("Cache-Control", "no-store");
    return response;
}

}  // namespace server
