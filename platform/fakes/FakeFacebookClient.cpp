/*
 * Plays a social login, query and share service from scripted outcomes. A login, query or share is
 * first recorded, then its result is built from the script and the current settings, and the
 * script's Deliver runs the callback with that copy. Login state lives in LoggedIn and
 * mTokenPermissions, which a login changes at delivery and LogOut at once. Permissions must be
 * configured before a login is delivered to show up in its token.
 */
#include "platform/fakes/FakeFacebookClient.h"

#include <stdexcept>

namespace engine {
namespace {
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
    return out;
}

std::vector<std::string> SplitComma(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes text.size() so that a trailing comma reads one last empty part, which is
    // dropped: "a,,b," gives a and b, and an empty text gives an empty list. Spaces are kept.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}
}  // namespace

FakeFacebookClient::FakeFacebookClient() : mScript({"init", "login", "api", "share"}, "Facebook") {}

void FakeFacebookClient::Configure(const std::string& key, const std::string& value) {
    if (mScript.ConfigureCommon(key, value)) return;
    if (key == "logged_in") {
        LoggedIn = ParseScriptBool(key, value);
        // The token takes a copy of the grants as they stand now, so a later permissions= changes
        // the next login, not this one.
        if (LoggedIn) mTokenPermissions = GrantedPermissions;
    } else if (key == "permissions") {
        GrantedPermissions = SplitComma(value);
    } else if (key == "name" || key == "id" || key == "email") {
        Profile[key] = value;
    } else {
        throw std::invalid_argument("the Facebook service has no setting \"" + key +
                                    "\" (known: init, login, api, share, OP.delay, release, logged_in, "
                                    "permissions, name, id, email)");
    }
}

void FakeFacebookClient::Init(std::function<void()> onInitComplete) {
    mScript.Record("init");
    mScript.Deliver("init", [this, onInitComplete] {
        // Set before the callback, which may ask IsInitialized.
        mInitialized = true;
        if (onInitComplete) onInitComplete();
    });
}

void FakeFacebookClient::ActivateApp() {
    mScript.Record("activate_app");
    ++ActivateAppCount;
}

void FakeFacebookClient::LogOut() {
    mScript.Record("logout");
    LoggedIn = false;
    mTokenPermissions.clear();
}

void FakeFacebookClient::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                  std::function<void(const FacebookLoginResult&)> onDone) {
    mScript.Record("login", {{"permissions", Join(permissions)}});
    FacebookLoginResult result;
    switch (mScript.Outcome("login")) {
        case ScriptedOutcome::Ok: break;
        case ScriptedOutcome::Cancel: result.Cancelled = true; break;
        case ScriptedOutcome::Fail: result.Error = mScript.FailureMessage("login"); break;
    }
    // The outcome is fixed at the request, but the grants are read at delivery. The requested
    // permissions are only recorded and do not limit the token. State changes before onDone, so
    // the callback sees the player logged in.
    mScript.Deliver("login", [this, onDone, result] {
        if (!result.Cancelled && result.Error.empty()) {
            LoggedIn = true;
            mTokenPermissions = GrantedPermissions;
        }
        if (onDone) onDone(result);
    });
}

std::vector<std::string> FakeFacebookClient::CurrentPermissions() const { return mTokenPermissions; }

void FakeFacebookClient::API(const std::string& query, HttpMethod method,
                             std::function<void(const FacebookGraphResult&)> onDone) {
    mScript.Record("api", {{"query", query},
                           {"method", method == HttpMethod::GET    ? "GET"
                                      : method == HttpMethod::POST ? "POST"
                                                                   : "DELETE"}});
    FacebookGraphResult result;
    if (mScript.Outcome("api") != ScriptedOutcome::Ok) {
        result.Error = mScript.FailureMessage("api");
    } else {
        // The query text does not select fields: the whole profile is copied here, so later edits
        // to it do not reach a pending answer.
        result.ResultDictionary = Profile;
    }
    mScript.Deliver("api", [onDone, result] {
        if (onDone) onDone(result);
    });
}

void FakeFacebookClient::ShareLink(const std::string& contentUrl, const std::string& contentTitle,
                                   const std::string& contentDescription, const std::string& photoUrl,
                                   std::function<void(const FacebookShareResult&)> onDone) {
    mScript.Record("share", {{"contentUrl", contentUrl},
                             {"contentTitle", contentTitle},
                             {"contentDescription", contentDescription},
                             {"photoUrl", photoUrl}});
    FacebookShareResult result;
    switch (mScript.Outcome("share")) {
        case ScriptedOutcome::Ok: break;
        case ScriptedOutcome::Cancel: result.Cancelled = true; break;
        case ScriptedOutcome::Fail: result.Error = mScript.FailureMessage("share"); break;
    }
    // Unlike a login, a share changes no login state; the callback gets the result copied into the
    // lambda.
    mScript.Deliver("share", [onDone, result] {
        if (onDone) onDone(result);
    });
}

}  // namespace engine
