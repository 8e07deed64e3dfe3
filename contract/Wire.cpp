/*
 * Turns the API's request and answer types into JSON and back. A ToJson builds a body; a typical
 * Read function opens a Fields on the body, takes members out by name and ends in Done, which
 * gives either the value or the first error. List readers open a second Fields for each item and
 * return that item's error at once. The checks here cover shape, types and number ranges; the name
 * rules of CheckName and the limits of the remote value catalogue are not applied. A field renamed
 * in a writer must be renamed in its reader too.
 */
#include "contract/Wire.h"

#include <cmath>
#include <cstdio>

#include "contract/TextRules.h"

namespace server::wire {
namespace {

// Reads the fields of one JSON object; the first problem is kept and every
// later read answers a default, so a reader reads on and checks once.
class Fields {
public:
    // Only a reference to the body is kept, so the Json must outlive this object and any pointer
    // that Object or Array returned. A body that is not an object fails right here, and Find then
    // answers nullptr for every name.
    Fields(const Json& body, std::string where) : mBody(body), mWhere(std::move(where)) {
        if (!mBody.is_object()) Problem("must be a JSON object");
    }
    std::string Text(const char* name, bool required = true) {
        const Json* v = Find(name, required);
        if (!v) return {};
        // The comma first records the problem and then returns the default; the other typed reads
        // use the same form.
        if (!v->is_string()) return Wrong(name, "a text"), std::string();
        return v->get<std::string>();
    }
    bool Bool(const char* name, bool fallback) {
        const Json* v = Find(name, false);
        if (!v) return fallback;
        if (!v->is_boolean()) return Wrong(name, "true or false"), fallback;
        return v->get<bool>();
    }
    // A refused or absent number comes back as 0 even when 0 lies outside low to high, so the
    // result means something only once Error has been checked. A number with a fraction part, such
    // as 5.0, is refused too, because JSON parsing makes it a floating-point value.
    std::int64_t Int(const char* name, std::int64_t low, std::int64_t high, bool required = true) {
        const Json* v = Find(name, required);
        if (!v) return 0;
        // Unsigned values above INT64_MAX must be stopped before the conversion below:
        // 18446744073709551615 would turn into -1 and could pass a range that allows negatives.
        if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<std::uint64_t>() > INT64_MAX))
            return Wrong(name, "a whole number"), 0;
        const auto n = v->get<std::int64_t>();
        if (n < low || n > high)
            return Wrong(name, "a whole number from " + std::to_string(low) + " to " + std::to_string(high)), 0;
        return n;
    }
    const Json* Object(const char* name, bool required = true) {
        const Json* v = Find(name, required);
        if (v && !v->is_object()) return Wrong(name, "an object"), nullptr;
        return v;
    }
    const Json* Array(const char* name, bool required = true) {
        const Json* v = Find(name, required);
        if (v && !v->is_array()) return Wrong(name, "a list"), nullptr;
        return v;
    }
    void Problem(const std::string& text) {
        if (!mError) mError = Fail(ErrorCode::InvalidRequest, mWhere + " " + text);
    }
    // Completes the sentence begun by the reader's name for the body: a login whose title_id is a
    // number gives: The login field "title_id" must be a text.
    void Wrong(const char* name, const std::string& kind) {
        Problem("field \"" + std::string(name) + "\" must be " + kind);
    }
    const std::optional<ServiceError>& Error() const { return mError; }

private:
    const Json* Find(const char* name, bool required) {
        if (mError || !mBody.is_object()) return nullptr;
        auto it = mBody.find(name);
        // An explicit null counts as absent: a problem for a required field, the default for an
        // optional one.
        if (it == mBody.end() || it->is_null()) {
            if (required) Problem("lacks the field \"" + std::string(name) + "\"");
            return nullptr;
        }
        return &*it;
    }
    const Json& mBody;
    std::string mWhere;
    std::optional<ServiceError> mError;
};

template <class T>
Outcome<T> Done(const Fields& f, T value) {
    // Defaults read after a failure look like real data, so the value is dropped as soon as an
    // error is recorded.
    if (f.Error()) return *f.Error();
    return value;
}

std::map<std::string, std::string> TextMap(Fields& f, const Json* object, const char* what) {
    std::map<std::string, std::string> out;
    // Callers pass the result of a required Object read, so a null pointer means that f already
    // holds the error and the empty map will be dropped by Done.
    if (!object) return out;
    for (const auto& [key, value] : object->items()) {
        if (!value.is_string()) {
            // Stopping here leaves a partly filled map, which does not get out because f now holds
            // an error.
            f.Problem("field \"" + std::string(what) + "\" must map each key to a text");
            break;
        }
        out[key] = value.get<std::string>();
    }
    return out;
}

Json StatisticsToJson(const std::vector<Statistic>& statistics) {
    Json list = Json::array();
    for (const auto& s : statistics) list.push_back({{"name", s.Name}, {"value", s.Value}});
    return list;
}

// The bodies that are one map of texts under "data": an update and a read's answer.
template <class Body>
Outcome<Body> ReadDataMap(const Json& body, const char* what) {
    Fields f(body, what);
    // The body type is filled by position, so the map has to be its first member.
    Body r{TextMap(f, f.Object("data"), "data")};
    return Done(f, std::move(r));
}

// The bodies that are one display name: a request and its answer.
template <class Body>
Outcome<Body> ReadOneDisplayName(const Json& body, const char* what) {
    Fields f(body, what);
    // Checks only that the field is a text; an empty or overlong name passes here.
    Body r{f.Text("display_name")};
    return Done(f, std::move(r));
}

Json RowsToJson(const std::vector<LeaderboardRow>& rows) {
    Json out = Json::array();
    for (const auto& r : rows)
        out.push_back(
            {{"position", r.Position}, {"value", r.Value}, {"display_name", r.DisplayName}, {"player_id", r.PlayerId}});
    return out;
}

Json RemoteToJson(const std::map<std::string, RemoteValue>& values) {
    Json out = Json::object();
    // The type is written beside the value because a JSON number alone does not tell integer from
    // double reliably: another writer may send the double 100.0 as 100. The tags are bool,
    // integer, double and string, which differ from the words of RemoteValueTypeName, where a flag
    // is "boolean" and a string is "text".
    for (const auto& [key, value] : values) {
        if (auto* b = std::get_if<bool>(&value))
            out[key] = {{"type", "bool"}, {"value", *b}};
        else if (auto* i = std::get_if<std::int64_t>(&value))
            out[key] = {{"type", "integer"}, {"value", *i}};
        else if (auto* d = std::get_if<double>(&value))
            out[key] = {{"type", "double"}, {"value", *d}};
        else
            out[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
    }
    return out;
}

// Reads what RemoteToJson writes. The tag decides the type and the value must fit it: a double
// given as 100 is accepted and becomes 100.0, while an integer given as 3.5 is refused. One bad
// entry fails the whole set, so a caller does not get half of it.
std::map<std::string, RemoteValue> RemoteFromJson(Fields& f, const Json* object) {
    std::map<std::string, RemoteValue> out;
    if (!object) return out;
    for (const auto& [key, item] : object->items()) {
        // Only whether v has an error matters; its text is not passed on, because the message
        // recorded in f below covers each way an entry can be wrong.
        Fields v(item, "The remote value \"" + key + "\"");
        const std::string type = v.Text("type");
        // An item that is no object has no members to search, and nlohmann's find by key is meant
        // for objects, so such an item gets end() and fails the test below.
        const auto value = item.is_object() ? item.find("value") : item.end();
        bool ok = !v.Error() && item.is_object() && value != item.end();
        if (ok && type == "bool" && value->is_boolean())
            out[key] = value->get<bool>();
        else if (ok && type == "integer" && value->is_number_integer() &&
                 !(value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX))
            out[key] = value->get<std::int64_t>();
        else if (ok && type == "double" && value->is_number())
            out[key] = value->get<double>();
        else if (ok && type == "string" && value->is_string())
            out[key] = value->get<std::string>();
        else
            ok = false;
        if (!ok) {
            f.Problem("field \"values\" holds \"" + key +
                      "\", which is not {\"type\": \"bool|integer|double|string\", \"value\": ...} of that type");
            break;
        }
    }
    return out;
}

}  // namespace

// The shape of an error body: {"error": {"code": "not_found", "message": "..."}}. ReadError takes
// it apart again.
Json Error(const std::string& code, const std::string& message) {
    return {{"error", {{"code", code}, {"message", message}}}};
}
Json Error(const ServiceError& error) { return Error(ErrorCodeName(error.Code), error.Message); }

ErrorCode CodeFromName(const std::string& name) {
    for (auto code :
         {ErrorCode::InvalidRequest, ErrorCode::NotAuthenticated, ErrorCode::NotFound, ErrorCode::Conflict,
          ErrorCode::AlreadyRecorded, ErrorCode::QuotaExceeded, ErrorCode::NotConfigured, ErrorCode::Unavailable,
          ErrorCode::RecordTooFast, ErrorCode::RecordOutsideWindow, ErrorCode::RecordExpired, ErrorCode::NotYourGame,
          ErrorCode::RankedBoard, ErrorCode::RateLimited})
        if (name == ErrorCodeName(code)) return code;
    return ErrorCode::Internal;
}

std::optional<ServiceError> ReadError(const Json& body) {
    // The contains test has to come first: on a const Json, operator[] with an absent key is
    // undefined behaviour instead of an exception. A body without an error object gives nullopt,
    // so a caller can tell it from an error with odd contents.
    if (!body.is_object() || !body.contains("error") || !body["error"].is_object()) return std::nullopt;
    const auto& e = body["error"];
    // Code and message are read leniently, since the body already is an error. A missing code
    // becomes an empty text, which matches no name and ends as Internal; a missing message falls
    // back to the code's text.
    const std::string code = e.contains("code") && e["code"].is_string() ? e["code"].get<std::string>() : "";
    const std::string message =
        e.contains("message") && e["message"].is_string() ? e["message"].get<std::string>() : code;
    return ServiceError{CodeFromName(code), message};
}

Json ToJson(const LoginRequest& r) {
    return {{"title_id", r.TitleId}, {"custom_id", r.CustomId}, {"create_account", r.CreateAccount}};
}
Outcome<LoginRequest> ReadLogin(const Json& body) {
    Fields f(body, "The login");
    LoginRequest r;
    r.TitleId = f.Text("title_id");
    r.CustomId = f.Text("custom_id");
    // Left out, this counts as false, so an account is asked for only when the request says so.
    r.CreateAccount = f.Bool("create_account", false);
    return Done(f, std::move(r));
}

Json ToJson(const DisplayNameRequest& r) { return {{"display_name", r.DisplayName}}; }
Outcome<DisplayNameRequest> ReadDisplayName(const Json& body) {
    return ReadOneDisplayName<DisplayNameRequest>(body, "The display name request");
}

Json ToJson(const UpdateUserDataRequest& r) { return {{"data", r.Data}}; }
Outcome<UpdateUserDataRequest> ReadUserDataUpdate(const Json& body) {
    return ReadDataMap<UpdateUserDataRequest>(body, "The user data update");
}

Json ToJson(const UpdateStatisticsRequest& r) { return {{"statistics", StatisticsToJson(r.Statistics)}}; }
Outcome<UpdateStatisticsRequest> ReadStatisticsUpdate(const Json& body) {
    Fields f(body, "The statistics update");
    UpdateStatisticsRequest r;
    if (const Json* list = f.Array("statistics"))
        for (const auto& item : *list) {
            Fields s(item, "A statistic");
            // Braced initialisers run left to right, so the name is read first and its problem
            // wins when both fields are bad. The range given to Int is that of int32, which keeps
            // the cast from changing the value.
            Statistic statistic{s.Text("name"), static_cast<std::int32_t>(s.Int("value", INT32_MIN, INT32_MAX))};
            // One bad statistic refuses the whole update, so none of the list is returned.
            if (s.Error()) return *s.Error();
            r.Statistics.push_back(std::move(statistic));
        }
    return Done(f, std::move(r));
}

Json ToJson(const StartTimedGameRequest& r) { return {{"board", r.Board}}; }
Outcome<StartTimedGameRequest> ReadTimedGameStartRequest(const Json& body) {
    Fields f(body, "The timed game");
    StartTimedGameRequest r;
    r.Board = f.Text("board");
    return Done(f, std::move(r));
}

Json ToJson(const TimedGameRecord& r) {
    Json hands = Json::array();
    // Held is a bit mask with bit p for position p. A mask of 5 has bits 0 and 2 set and is
    // written as [0,2]; a hand that holds nothing gets an empty list, because the reader requires
    // the field.
    for (const auto& h : r.Hands) {
        Json held = Json::array();
        for (int p = 0; p < 5; ++p)
            if (h.Held & (1u << p)) held.push_back(p);
        hands.push_back({{"held", std::move(held)}, {"at_ms", h.AtMs}});
    }
    return {{"hands", std::move(hands)}};
}
Outcome<TimedGameRecord> ReadTimedGameRecord(const Json& body) {
    Fields f(body, "The timed game's record");
    TimedGameRecord r;
    if (const Json* list = f.Array("hands"))
        for (const auto& item : *list) {
            Fields h(item, "A hand of the record");
            TimedHand hand;
            // Only negative times are refused; whether the times rise from hand to hand is not
            // looked at here.
            hand.AtMs = h.Int("at_ms", 0, INT64_MAX);
            if (const Json* held = h.Array("held"))
                for (const auto& position : *held) {
                    // The integer test comes first, as get would cut 2.7 down to 2. Numbers above
                    // INT64_MAX turn negative in the conversion and fail the test below 0.
                    if (!position.is_number_integer() || position.get<std::int64_t>() < 0 ||
                        position.get<std::int64_t>() > 4) {
                        h.Problem("holds a position that is not 0 to 4");
                        break;
                    }
                    // The reverse of ToJson: [0,2] sets 1 and then 4, giving 5. The order does not
                    // matter, and a position listed twice sets the same bit again.
                    hand.Held |= static_cast<std::uint8_t>(1u << position.get<int>());
                }
            if (h.Error()) return *h.Error();
            r.Hands.push_back(hand);
        }
    return Done(f, std::move(r));
}

Json ToJson(const GooglePlayPurchaseRequest& r) {
    return {{"currency_code", r.CurrencyCode},
            {"price", r.PurchasePrice},
            {"receipt", r.ReceiptJson},
            {"signature", r.Signature}};
}
Outcome<GooglePlayPurchaseRequest> ReadPurchase(const Json& body) {
    Fields f(body, "The purchase");
    GooglePlayPurchaseRequest r;
    r.CurrencyCode = f.Text("currency_code");
    // The limit is that of uint32, so the cast loses nothing; a negative price is refused.
    r.PurchasePrice = static_cast<std::uint32_t>(f.Int("price", 0, UINT32_MAX));
    // The receipt stays one text and is not parsed here, because a signature covers exact bytes
    // and writing parsed JSON out again could change spacing or key order. The signature is
    // likewise passed on undecoded.
    r.ReceiptJson = f.Text("receipt");
    r.Signature = f.Text("signature");
    return Done(f, std::move(r));
}

Json ToJson(const AnalyticsBatch& batch) {
    Json items = Json::array();
    for (const auto& item : batch.Items) {
        Json j;
        switch (item.What) {
            case AnalyticsItem::Kind::Event: j["kind"] = "event"; break;
            case AnalyticsItem::Kind::UserProperty: j["kind"] = "user_property"; break;
            case AnalyticsItem::Kind::UserId: j["kind"] = "user_id"; break;
            case AnalyticsItem::Kind::Screen: j["kind"] = "screen"; break;
        }
        // Only a user id may go without a name. The other kinds write even an empty one, since
        // ReadAnalytics would refuse the report if the field were absent.
        if (item.What != AnalyticsItem::Kind::UserId || !item.Name.empty()) j["name"] = item.Name;  // read as required
        if (!item.Parameter.empty()) j["parameter"] = item.Parameter;
        // The visit keeps the type of the value held, so a text stays a text and an integer stays
        // an integer. The parentheses in Json(v) matter, as braces could wrap the value in a
        // one-element array.
        if (item.Value) j["value"] = std::visit([](const auto& v) { return Json(v); }, *item.Value);
        if (item.What == AnalyticsItem::Kind::Screen) j["screen_class"] = item.ScreenClass;
        if (!item.ClientTime.empty()) j["time"] = item.ClientTime;
        items.push_back(std::move(j));
    }
    return {{"items", items}};
}
Outcome<AnalyticsBatch> ReadAnalytics(const Json& body) {
    Fields f(body, "The analytics batch");
    AnalyticsBatch batch;
    if (const Json* list = f.Array("items"))
        for (const auto& entry : *list) {
            Fields i(entry, "An analytics report");
            AnalyticsItem item;
            // An unknown kind, or none, leaves What at its default, but the problem is recorded at
            // once. The reads that follow then answer defaults, and the item is dropped at the
            // error check below.
            const std::string kind = i.Text("kind");
            if (kind == "event")
                item.What = AnalyticsItem::Kind::Event;
            else if (kind == "user_property")
                item.What = AnalyticsItem::Kind::UserProperty;
            else if (kind == "user_id")
                item.What = AnalyticsItem::Kind::UserId;
            else if (kind == "screen")
                item.What = AnalyticsItem::Kind::Screen;
            else
                i.Problem("has an unknown kind (event, user_property, user_id or screen)");
            item.Name = i.Text("name", item.What != AnalyticsItem::Kind::UserId);
            item.Parameter = i.Text("parameter", false);
            item.ScreenClass = i.Text("screen_class", false);
            item.ClientTime = i.Text("time", false);
            // The value may have several types, which no read of Fields covers, so it is taken
            // from the entry itself. That bypasses the checks in Find, and the object and null
            // tests are repeated here; null again means no value.
            if (entry.is_object() && entry.contains("value") && !entry["value"].is_null()) {
                const auto& v = entry["value"];
                // Integers are tried before general numbers, so 3 stays an integer and 3.5 becomes
                // a double. A whole number above INT64_MAX fails the integer branch and is kept as
                // a double, with some loss of precision. True, false, lists and objects are
                // refused.
                if (v.is_string())
                    item.Value = v.get<std::string>();
                else if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX))
                    item.Value = v.get<std::int64_t>();
                else if (v.is_number())
                    item.Value = v.get<double>();
                else
                    i.Wrong("value", "a text or a number");
            }
            // A user property and a user id must carry a text, so both a missing value and a
            // number fail. For events and screens the value stays optional.
            if ((item.What == AnalyticsItem::Kind::UserProperty || item.What == AnalyticsItem::Kind::UserId) &&
                (!item.Value || !std::holds_alternative<std::string>(*item.Value)))
                i.Wrong("value", "a text");
            if (i.Error()) return *i.Error();
            batch.Items.push_back(std::move(item));
        }
    return Done(f, std::move(batch));
}

Outcome<PublishRemoteValuesRequest> ReadRemoteValuesPublish(const Json& body) {
    Fields f(body, "The remote value set");
    // Checks that each value fits its tag, but not that its key is in RemoteValueCatalogue or that
    // a number is within that key's range.
    PublishRemoteValuesRequest r{RemoteFromJson(f, f.Object("values"))};
    return Done(f, std::move(r));
}

Json ToJson(const LoginResponse& r) {
    Json out = {{"player_id", r.PlayerId}, {"newly_created", r.NewlyCreated}, {"session_ticket", r.SessionTicket}};
    // The field is written only when there is an id to report; the reader turns its absence back
    // into an empty text, so empty means no new id.
    if (!r.NewCustomId.empty()) out["new_custom_id"] = r.NewCustomId;
    return out;
}
Outcome<LoginResponse> ReadLoginResponse(const Json& body) {
    Fields f(body, "The login answer");
    LoginResponse r;
    r.PlayerId = f.Text("player_id");
    r.NewlyCreated = f.Bool("newly_created", false);
    r.SessionTicket = f.Text("session_ticket");
    r.NewCustomId = f.Text("new_custom_id", false);
    return Done(f, std::move(r));
}

Json ToJson(const ProfileResponse& r) { return {{"player_id", r.PlayerId}, {"display_name", r.DisplayName}}; }
Outcome<ProfileResponse> ReadProfile(const Json& body) {
    Fields f(body, "The profile");
    ProfileResponse r;
    r.PlayerId = f.Text("player_id");
    // Optional, so a player without a display name still gives a valid profile with an empty name.
    r.DisplayName = f.Text("display_name", false);
    return Done(f, std::move(r));
}

Json ToJson(const DisplayNameResponse& r) { return {{"display_name", r.DisplayName}}; }
Outcome<DisplayNameResponse> ReadDisplayNameResponse(const Json& body) {
    return ReadOneDisplayName<DisplayNameResponse>(body, "The display name answer");
}

Json ToJson(const GetUserDataResponse& r) { return {{"data", r.Data}}; }
Outcome<GetUserDataResponse> ReadUserData(const Json& body) {
    return ReadDataMap<GetUserDataResponse>(body, "The user data");
}

Json ToJson(const GetStatisticsResponse& r) { return {{"statistics", StatisticsToJson(r.Statistics)}}; }
Outcome<GetStatisticsResponse> ReadStatistics(const Json& body) {
    // The answer has the same shape as the update, so its reader is reused: a change to the rules
    // there changes what is accepted here. Update is a local result, and its list is moved out
    // instead of copied.
    auto update = ReadStatisticsUpdate(body);
    if (!update) return update.Error();
    return GetStatisticsResponse{std::move(update.Value().Statistics)};
}

Json ToJson(const LeaderboardResponse& r) { return {{"rows", RowsToJson(r.Rows)}}; }

Json ToJson(const TimedGameStart& r) { return {{"game_id", r.GameId}, {"seconds", r.Seconds}, {"seed", r.Seed}}; }
Outcome<TimedGameStart> ReadTimedGameStart(const Json& body) {
    Fields f(body, "The timed game's start");
    TimedGameStart r;
    r.GameId = f.Text("game_id");
    // Whole seconds from 1 up to one day, 86400. A refused number is read as 0, but Done then
    // returns the error and not this start.
    r.Seconds = static_cast<int>(f.Int("seconds", 1, 24 * 3600));
    r.Seed = static_cast<std::uint32_t>(f.Int("seed", 0, UINT32_MAX));
    return Done(f, std::move(r));
}

Json ToJson(const TimedGameResult& r) {
    return {{"hands", r.Hands}, {"mistakes", r.Mistakes}, {"score", r.Score}, {"best", r.Best}};
}
Outcome<TimedGameResult> ReadTimedGameResult(const Json& body) {
    Fields f(body, "The timed game's result");
    TimedGameResult r;
    // Hands and mistakes are counts and cannot be negative; score and best may be, so their ranges
    // run down to INT32_MIN.
    r.Hands = static_cast<int>(f.Int("hands", 0, INT32_MAX));
    r.Mistakes = static_cast<int>(f.Int("mistakes", 0, INT32_MAX));
    r.Score = static_cast<int>(f.Int("score", INT32_MIN, INT32_MAX));
    r.Best = static_cast<std::int32_t>(f.Int("best", INT32_MIN, INT32_MAX));
    return Done(f, std::move(r));
}

// Appends the text as a quoted JSON string straight to out, without making a Json value for
// well-formed input. LeaderboardText relies on it for names and ids.
void AppendString(std::string& out, std::string_view text) {
    // Broken UTF-8 is rare: the Json writer replaces it as it always has.
    if (!IsUtf8Text(text)) {
        // NUL comes this way too, since IsUtf8Text refuses it. The replace handler puts U+FFFD in
        // place of broken bytes; the default handler would throw.
        out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    // Six characters and the closing zero fit in the eight bytes.
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Writes the same fields as ToJson for a LeaderboardResponse, but directly as text, so the two
// have to change together, and ReadLeaderboard with them. The keys stand in alphabetical order,
// which is how nlohmann's default object type sorts them.
std::string LeaderboardText(const LeaderboardResponse& r) {
    std::string out;
    // Only an estimate to save reallocations: ten rows reserve 992 bytes, and longer names simply
    // make the string grow.
    out.reserve(32 + r.Rows.size() * 96);
    out += "{\"rows\":[";
    for (std::size_t i = 0; i < r.Rows.size(); ++i) {
        const auto& row = r.Rows[i];
        if (i > 0) out += ',';
        out += "{\"display_name\":";
        AppendString(out, row.DisplayName);
        out += ",\"player_id\":";
        AppendString(out, row.PlayerId);
        out += ",\"position\":";
        out += std::to_string(row.Position);
        out += ",\"value\":";
        out += std::to_string(row.Value);
        out += '}';
    }
    out += "]}";
    return out;
}
Outcome<LeaderboardResponse> ReadLeaderboard(const Json& body) {
    Fields f(body, "The leaderboard");
    LeaderboardResponse r;
    if (const Json* rows = f.Array("rows"))
        for (const auto& item : *rows) {
            Fields row(item, "A leaderboard row");
            LeaderboardRow out;
            out.Position = static_cast<int>(row.Int("position", 0, INT32_MAX));
            out.Value = static_cast<std::int32_t>(row.Int("value", INT32_MIN, INT32_MAX));
            // A row may lack a display name, which then reads as empty, but not the player id. One
            // bad row refuses the whole board.
            out.DisplayName = row.Text("display_name", false);
            out.PlayerId = row.Text("player_id");
            if (row.Error()) return *row.Error();
            r.Rows.push_back(std::move(out));
        }
    return Done(f, std::move(r));
}

Json ToJson(const RemoteValuesResponse& r) { return {{"version", r.Version}, {"values", RemoteToJson(r.Values)}}; }
Outcome<RemoteValuesResponse> ReadRemoteValues(const Json& body) {
    Fields f(body, "The remote values");
    RemoteValuesResponse r;
    // The version is read before the values, so when both are bad the message is about the
    // version.
    r.Version = f.Int("version", 0, INT64_MAX);
    r.Values = RemoteFromJson(f, f.Object("values"));
    return Done(f, std::move(r));
}

Json ToJson(const AnalyticsResponse& r) { return {{"accepted", r.Accepted}}; }

Outcome<AnalyticsResponse> ReadAnalyticsResponse(const Json& body) {
    Fields f(body, "The analytics answer");
    AnalyticsResponse r{static_cast<int>(f.Int("accepted", 0, INT32_MAX))};
    return Done(f, r);
}

// The statistics go through the same helper as the player's own statistics answer, so both show
// the list in one form.
Json ToJson(const PlayerLookupResponse& r) {
    return {{"player_id", r.PlayerId},
            {"display_name", r.DisplayName},
            {"created_at", r.CreatedAt},
            {"last_login_at", r.LastLoginAt},
            {"user_data_keys", r.UserDataKeys},
            {"user_data_bytes", r.UserDataBytes},
            {"statistics", StatisticsToJson(r.Statistics)},
            {"purchases", r.Purchases},
            {"live_sessions", r.LiveSessions}};
}

}  // namespace server::wire

namespace server::route {

std::string Template::With(std::string_view value) const { return Before + Encode(value) + After; }

std::string Template::Pattern(std::string_view part) const { return Before + std::string(part) + After; }

std::string Encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace server::route
