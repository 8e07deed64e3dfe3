// Limits, name rules, leaderboard order against a plain model, parallel calls,
// remote values, analytics and the operator's calls, on every storage kind.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "BackendFixture.h"
#include "MigratedV1.h"
#include "PlainBoard.h"
#include "server/NameLikeness.h"
#include "server/SessionRegistry.h"

using namespace server;

namespace {

// Short name for the board that most tests here post to. It has to be among the settings'
// statistics, as a post to an unlisted name is refused with InvalidRequest.
constexpr const char* kBoard = kPlainBoard;

// Completes the settings in the constructor, which gtest runs before SetUp on a new fixture object
// for each test, so no test sees another's settings or reports.
class BackendRulesTest : public BackendTest {
protected:
    BackendRulesTest() {
        // Passing mSettings in keeps what the base fixture has set and only appends the two
        // boards; the default argument would start again from empty settings.
        mSettings = WithPlainBoard(mSettings);
        mSettings.ReportInternalError = [this](const std::string& detail) { mReported.push_back(detail); };
        // As the server program sets it up: look-alike names compared.
        mSettings.NameSkeleton = NameSkeleton;
    }

    // Details of internal errors in the order they were reported, so a test can compare them with
    // the message the caller got.
    std::vector<std::string> mReported;
};

// A suite of its own, so that it can be instantiated for "sqlite" alone: its tests open the
// database file directly or treat a backup as a single file.
class SqliteRulesTest : public BackendRulesTest {};

// Player a runs into the limit on keys and player b into the limit on bytes, so neither total
// disturbs the other.
TEST_P(BackendRulesTest, UserDataHasPerPlayerTotals) {
    const auto a = Login("a");
    const auto b = Login("b");
    // Keys: 100 in all, in requests of up to 50.
    for (int batch = 0; batch < 2; ++batch) {
        UpdateUserDataRequest request;
        // The batches write k0 to k49 and then k50 to k99. The names must differ between batches,
        // since a repeated key replaces its value and the total would stay at 50.
        for (int i = 0; i < 50; ++i) request.Data["k" + std::to_string(batch * 50 + i)] = "v";
        ASSERT_TRUE(mService->UpdateUserData(a.SessionTicket, request).Ok());
    }
    // This request is tiny; it is refused because it would bring the player's stored total to 101
    // keys.
    auto over = mService->UpdateUserData(a.SessionTicket, {{{"one-more", "v"}}});
    ASSERT_FALSE(over.Ok());
    EXPECT_EQ(over.Error().Code, ErrorCode::QuotaExceeded);
    // k7 came with the first batch, so the total stays at 100 and the full quota does not stand in
    // the way.
    EXPECT_TRUE(mService->UpdateUserData(a.SessionTicket, {{{"k7", "replacing a key is fine"}}}).Ok());
    EXPECT_EQ(mService->GetUserData(a.SessionTicket, {}).Value().Data.size(), 100u);

    // Bytes: 200 KiB in all; a refused update changes nothing.
    const std::string big(BackendLimits::MaxUserDataValueBytes, 'x');
    int stored = 0;
    for (int i = 0; i < 40; ++i) {
        auto out = mService->UpdateUserData(b.SessionTicket, {{{"big" + std::to_string(i), big}}});
        if (!out.Ok()) {
            EXPECT_EQ(out.Error().Code, ErrorCode::QuotaExceeded);
            break;
        }
        ++stored;
    }
    // Keys count towards the total as well as values. The 5 is the length of a key such as big10;
    // big0 to big9 are one byte shorter, and the integer division drops the part of an entry that
    // no longer fits.
    EXPECT_EQ(stored, BackendLimits::MaxUserDataBytesPerPlayer / (BackendLimits::MaxUserDataValueBytes + 5));
    EXPECT_EQ(mService->GetUserData(b.SessionTicket, {}).Value().Data.size(), static_cast<std::size_t>(stored));
    // Shrinking a value makes room again.
    ASSERT_TRUE(mService->UpdateUserData(b.SessionTicket, {{{"big0", "small"}}}).Ok());
    // Shrinking big0 to five bytes frees the full value size less 5, while big-next costs the full
    // value size plus its 8-byte key. The other 13 bytes come from the room that was still left
    // below the limit.
    EXPECT_TRUE(mService->UpdateUserData(b.SessionTicket, {{{"big-next", big}}}).Ok());
}

TEST_P(BackendRulesTest, OnlyTheGamesStatisticsAreTaken) {
    const auto a = Login("a");
    auto out = mService->UpdatePlayerStatistics(a.SessionTicket, {{{"made up board", 5}}});
    ASSERT_FALSE(out.Ok());
    EXPECT_EQ(out.Error().Code, ErrorCode::InvalidRequest);
    // A valid post travels with a name that starts with the right-to-left override U+202E, so the
    // empty statistics below show that the valid half was not stored either.
    out = mService->UpdatePlayerStatistics(a.SessionTicket, {{{kBoard, 5},
                                                              {"\xE2\x80\xAE"
                                                               "Top",
                                                               5}}});
    ASSERT_FALSE(out.Ok());
    // An unlisted name gives the same error code, so only the message shows that the direction
    // character was the reason.
    EXPECT_NE(out.Error().Message.find("text direction"), std::string::npos) << out.Error().Message;
    // A refused request stores none of its statistics.
    EXPECT_TRUE(mService->GetPlayerStatistics(a.SessionTicket, {}).Value().Statistics.empty());
    // The same post to kBoard passes once the bad name is gone, so the refusal above was not about
    // this board or its value.
    EXPECT_TRUE(mService->UpdatePlayerStatistics(a.SessionTicket, {{{kBoard, 5}, {kSecondPlainBoard, 7}}}).Ok());
    EXPECT_EQ(mService->GetPlayerStatistics(a.SessionTicket, {}).Value().Statistics.size(), 2u);
}

// One player tries every name in turn. With no second player there is nothing to clash with, so
// each refusal must be InvalidRequest and not the Conflict of a taken name.
TEST_P(BackendRulesTest, DisplayNamesThatHideOrReverseTextAreRefused) {
    const auto a = Login("a");
    struct Case {
        const char* what;
        std::string name;
        bool accepted;
    };
    // Some literals are split after an escape because a hex escape takes in all hex digits that
    // follow: \xAE directly before 321 would be read as one oversized escape. The mark cases fix a
    // limit per letter, not per name: three on one letter are refused, while two on one letter, or
    // three spread over three letters, pass.
    const Case cases[] = {
        {"right-to-left override",
         "Ann\xE2\x80\xAE"
         "321",
         false},
        {"left-to-right embedding",
         "\xE2\x80\xAA"
         "Ann",
         false},
        {"first strong isolate", "Ann\xE2\x81\xA8", false},
        {"right-to-left mark", "Ann\xE2\x80\x8F", false},
        {"only zero-width spaces", "\xE2\x80\x8B\xE2\x80\x8B", false},
        {"only a byte-order mark", "\xEF\xBB\xBF", false},
        {"a byte-order mark inside", "Ann\xEF\xBB\xBFLee", false},
        {"only no-break spaces", "\xC2\xA0\xC2\xA0", false},
        {"only a Hangul filler", "\xE3\x85\xA4", false},
        {"a line separator", "Ann\xE2\x80\xA8Lee", false},
        {"a zero-width space inside", "Ann\xE2\x80\x8BLee", false},
        {"a word joiner inside", "Ann\xE2\x81\xA0", false},
        {"a tag character", "Ann\xF3\xA0\x81\x81", false},
        {"a braille blank beside letters", "Ann\xE2\xA0\x80", false},
        {"only braille blanks", "\xE2\xA0\x80\xE2\xA0\x80", false},
        {"a noncharacter", "Ann\xEF\xB7\x90", false},
        {"a noncharacter at a plane's end", "Ann\xEF\xBF\xBE", false},
        {"three marks stacked on a letter", "Ann\xCC\x81\xCC\x82\xCC\x83", false},
        {"two marks on a letter", "Ann\xCC\x81\xCC\x82", true},
        {"a mark on each letter", "A\xCC\x81n\xCC\x81n\xCC\x81", true},
        {"Arabic text", "\xD8\xB9\xD9\x84\xD9\x8A", true},
        {"an emoji sequence with a joiner", "Ann\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", true},
        {"a space inside", "Ann Lee", true},
    };
    for (const auto& c : cases) {
        auto out = mService->UpdateDisplayName(a.SessionTicket, {c.name});
        EXPECT_EQ(out.Ok(), c.accepted) << c.what;
        if (!out.Ok()) {
            EXPECT_EQ(out.Error().Code, ErrorCode::InvalidRequest) << c.what;
        }
    }
}

// Names are compared by the form that NameSkeleton gives them, so a spelling that only looks the
// same counts as taken and answers Conflict, not InvalidRequest.
TEST_P(BackendRulesTest, NamesThatLookLikeAnotherPlayersAreRefused) {
    const auto ann = Login("ann-device-0000001");
    const auto bill = Login("bill-device-000001");
    const auto other = Login("other-device-00001");
    ASSERT_TRUE(mService->UpdateDisplayName(ann.SessionTicket, {"Ann Lee"}).Ok());
    ASSERT_TRUE(mService->UpdateDisplayName(bill.SessionTicket, {"Billy"}).Ok());
    struct Case {
        const char* what;
        std::string name;
        bool accepted;
    };
    // The order matters. The refused names leave the third player without a name, the first "Ann
    // Lea" gives it one, and the repeat shows that a player's own stored name does not count as a
    // clash.
    const Case cases[] = {
        {"the same name", "Ann Lee", false},
        {"a Cyrillic A", "\xD0\x90nn Lee", false},
        {"a Greek Alpha", "\xCE\x91nn Lee", false},
        {"capital I for l", "BiIIy", false},
        {"a one for l", "Bi1ly", false},
        {"another name", "Ann Lea", true},
        {"the other back to its own", "Ann Lea", true},
    };
    for (const auto& c : cases) {
        auto out = mService->UpdateDisplayName(other.SessionTicket, {c.name});
        EXPECT_EQ(out.Ok(), c.accepted) << c.what;
        if (!out.Ok()) {
            EXPECT_EQ(out.Error().Code, ErrorCode::Conflict) << c.what;
        }
    }
    // A player may write its own name another way; the first name stays taken.
    EXPECT_TRUE(mService->UpdateDisplayName(ann.SessionTicket, {"\xD0\x90nn Lee"}).Ok());
    // Ann's stored name now begins with a Cyrillic letter, yet the Latin spelling is still refused
    // to others because both reduce to the same form.
    EXPECT_FALSE(mService->UpdateDisplayName(other.SessionTicket, {"Ann Lee"}).Ok());
    // The refused calls left the last accepted name in place.
    EXPECT_EQ(mService->GetPlayerProfile(other.SessionTicket, {}).Value().DisplayName, "Ann Lea");
}

// Names stored before names were compared get their forms at the next start.
TEST_P(BackendRulesTest, NamesStoredBeforeTheCheckAreComparedAfterTheNextStart) {
    // Without a skeleton function names are not compared, which is how two players can both get
    // "Ann Lee" below.
    mSettings.NameSkeleton = nullptr;
    Reopen();
    const auto ann = Login("ann-device-0000001");
    const auto twin = Login("twin-device-000001");
    ASSERT_TRUE(mService->UpdateDisplayName(ann.SessionTicket, {"Ann Lee"}).Ok());
    ASSERT_TRUE(mService->UpdateDisplayName(twin.SessionTicket, {"Ann Lee"}).Ok());
    mSettings.NameSkeleton = NameSkeleton;
    // The comparison is switched on before this reopening, so the service starts with two equal
    // names already stored and must cope with the pair.
    Reopen();
    const auto late = Login("late-device-000001");
    // The Cyrillic first letter makes the text differ from both stored names, so a comparison of
    // raw text would miss the clash; only forms worked out for the old names can find it.
    auto out = mService->UpdateDisplayName(late.SessionTicket, {"\xD0\x90nn Lee"});
    ASSERT_FALSE(out.Ok());
    EXPECT_EQ(out.Error().Code, ErrorCode::Conflict);
    // The two that were alike before keep their names.
    const auto again = Login("twin-device-000001");
    EXPECT_EQ(mService->GetPlayerProfile(again.SessionTicket, {}).Value().DisplayName, "Ann Lee");
}

// The board as a plain sorted list: the order every storage must agree with.
struct ModelRow {
    std::int32_t value;
    // Number of the post that first brought the player to this value; among equal values the lower
    // number ranks higher.
    std::int64_t reached;
    // Index into the test's logins, through which a model row is matched to a PlayerId.
    std::size_t player;
};

// After every round of posts, pages of the board and windows around players are compared row by
// row with the model, so reads are checked between writes and not just at the end.
TEST_P(BackendRulesTest, LeaderboardsAgreeWithAPlainSortedModel) {
    // The fixed seed repeats the same posts on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(12);
    const int players = 120;
    std::vector<LoginResponse> logins;
    for (int i = 0; i < players; ++i) logins.push_back(Login("m" + std::to_string(i)));
    std::map<std::size_t, ModelRow> best;
    // Counts every post, also those that improve nothing. The gaps do no harm, as only the order
    // of the numbers is compared.
    std::int64_t clock = 0;
    // Few distinct values (many ties), negative ones, the extremes of a 32-bit value.
    const std::int32_t values[] = {INT32_MIN, -20, -1, 0, 1, 2, 3, 15, 16, 17, 255, 256, 4096, 65536, INT32_MAX};
    // Both ends of the range are included, hence the size less one: 15 values give the indexes 0
    // to 14.
    std::uniform_int_distribution<std::size_t> pickValue(0, std::size(values) - 1);
    std::uniform_int_distribution<std::size_t> pickPlayer(0, players - 1);
    for (int round = 0; round < 6; ++round) {
        for (int post = 0; post < 80; ++post) {
            const std::size_t p = pickPlayer(rng);
            const std::int32_t v = values[pickValue(rng)];
            ASSERT_TRUE(mService->UpdatePlayerStatistics(logins[p].SessionTicket, {{{kBoard, v}}}).Ok());
            ++clock;
            auto it = best.find(p);
            // The strict comparison keeps the earlier number on an equal post. A player with 3 at
            // post 5 who posts 3 again at post 9 stays at 5, while 15 at post 12 replaces both
            // value and number.
            if (it == best.end() || it->second.value < v) best[p] = {v, clock, p};
        }
        std::vector<ModelRow> model;
        for (const auto& [p, row] : best) model.push_back(row);
        // Post numbers are unique, so ties are fully settled and exactly one order is right; the
        // rows can therefore be compared by index.
        std::sort(model.begin(), model.end(), [](const ModelRow& x, const ModelRow& y) {
            return x.value != y.value ? x.value > y.value : x.reached < y.reached;
        });
        const auto& ticket = logins[0].SessionTicket;
        // The last two starts are the final row, which gives a page of one, and the place just
        // past the end, which must give an empty page and not an error.
        for (int start : {0, 1, 7, 15, 16, 33, static_cast<int>(model.size()) - 1, static_cast<int>(model.size())}) {
            auto rows = mService->GetLeaderboard(ticket, {kBoard, start, 20}).Value().Rows;
            // The inner minimum keeps the unsigned subtraction from wrapping when start lies
            // beyond the board. With 58 rows, start 33 gives 20, start 57 gives 1 and start 58
            // gives 0.
            const std::size_t expected =
                std::min<std::size_t>(20, model.size() - std::min<std::size_t>(start, model.size()));
            ASSERT_EQ(rows.size(), expected) << "start " << start;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto& m = model[static_cast<std::size_t>(start) + i];
                EXPECT_EQ(rows[i].Position, start + static_cast<int>(i));
                EXPECT_EQ(rows[i].PlayerId, logins[m.player].PlayerId) << "start " << start << " row " << i;
                EXPECT_EQ(rows[i].Value, m.value);
            }
        }
        // Every seventh place is asked about with that player's own ticket, which covers the top,
        // the middle and places near the bottom.
        for (std::size_t place = 0; place < model.size(); place += 7) {
            const auto& who = logins[model[place].player];
            for (int count : {1, 4, 10}) {
                auto rows = mService->GetLeaderboardAroundPlayer(who.SessionTicket, {kBoard, count}).Value().Rows;
                // At either end of the board the window is shifted, not cut short: the top player
                // asking for 10 still gets 10 rows if the board has them.
                const auto shown = std::min<std::size_t>(static_cast<std::size_t>(count), model.size());
                ASSERT_EQ(rows.size(), shown);
                // The test takes the window's start from the answer and asks only that the player
                // is inside it, without fixing where. For place 7 and count 4, any start from 4 to
                // 7 passes.
                const auto first = static_cast<std::size_t>(rows[0].Position);
                EXPECT_LE(first, place);
                EXPECT_GE(first + shown, place + 1);
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    EXPECT_EQ(rows[i].Position, static_cast<int>(first + i));
                    EXPECT_EQ(rows[i].PlayerId, logins[model[first + i].player].PlayerId);
                }
            }
        }
    }
}

// Threads record trouble in one atomic flag, and the gtest checks are made on the main thread
// after all of them have ended.
TEST_P(BackendRulesTest, ParallelReadersAndWritersSeeConsistentBoards) {
    const int players = 40;
    std::vector<LoginResponse> logins;
    for (int i = 0; i < players; ++i) logins.push_back(Login("c" + std::to_string(i)));
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 3; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < 100; ++i) {
                // 7 and 40 share no factor, so each writer passes through all 40 players within
                // its 100 posts. The final count of rows relies on this.
                const auto& who = logins[static_cast<std::size_t>((i * 7 + w) % players)];
                // The writer's number is below 10, so i * 10 + w never repeats between writers:
                // post 4 of writer 2 is 42, and no other post has that value.
                if (!mService->UpdatePlayerStatistics(who.SessionTicket, {{{kBoard, i * 10 + w}}}).Ok()) failed = true;
            }
        });
    for (int r = 0; r < 3; ++r)
        threads.emplace_back([&, r] {
            for (int i = 0; i < 150; ++i) {
                const auto& who = logins[static_cast<std::size_t>((i + r) % players)];
                // A reader may ask about a player who has not posted yet, and the call must still
                // succeed.
                auto around = mService->GetLeaderboardAroundPlayer(who.SessionTicket, {kBoard, 10});
                auto top = mService->GetLeaderboard(who.SessionTicket, {kBoard, 0, 10});
                if (!around.Ok() || !top.Ok()) failed = true;
                // Each answer is one snapshot: positions run on and values never rise.
                for (const auto* rows : {&around.Value().Rows, &top.Value().Rows})
                    for (std::size_t k = 1; k < rows->size(); ++k)
                        if ((*rows)[k].Position != (*rows)[k - 1].Position + 1 ||
                            (*rows)[k].Value > (*rows)[k - 1].Value)
                            failed = true;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_FALSE(failed);
    // The limit of 100 is above the 40 players, so one page holds the whole board and a lost or
    // doubled row would change its size.
    const auto rows = mService->GetLeaderboard(logins[0].SessionTicket, {kBoard, 0, 100}).Value().Rows;
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(players));
}

TEST_P(BackendRulesTest, RemoteValuesArePublishedAsWholeVersionedSets) {
    const auto a = Login("a");
    auto none = mService->GetRemoteValues(a.SessionTicket);
    ASSERT_TRUE(none.Ok());
    // Version 0 stands for nothing published yet, and reading it is a success with an empty set,
    // not an error.
    EXPECT_EQ(none.Value().Version, 0);
    EXPECT_TRUE(none.Value().Values.empty());

    auto first = mService->OperatorPublishRemoteValues({{{"starting_coins", 250.0},
                                                         {"allow_free_spins", false},
                                                         {"ad_cooldown_minutes", std::int64_t{10}},
                                                         {"micropack_sku", std::string("micro_1.99")}}});
    ASSERT_TRUE(first.Ok()) << first.Error().Message;
    // Only one of the four keys is sent again. The other three must be gone afterwards, which the
    // comparison of the whole map below checks: a publish replaces the set and does not merge into
    // it.
    auto second = mService->OperatorPublishRemoteValues({{{"starting_coins", 300.0}}});
    ASSERT_TRUE(second.Ok());
    // Versions have to rise, but nothing here relies on their rising by one.
    EXPECT_GT(second.Value().Version, first.Value().Version);

    // The reads that follow come from a reopened service, so the set and its version must have
    // been stored.
    Reopen();
    const auto b = Login("b");
    auto got = mService->GetRemoteValues(b.SessionTicket);
    ASSERT_TRUE(got.Ok());
    EXPECT_EQ(got.Value().Version, second.Value().Version);
    EXPECT_EQ(got.Value().Values, (std::map<std::string, RemoteValue>{{"starting_coins", 300.0}}));

    struct Case {
        const char* what;
        PublishRemoteValuesRequest request;
    };
    // Each request has a single thing wrong with it; the long text is just one byte over the
    // limit.
    const Case refused[] = {
        {"key with a space", {{{"bad key", true}}}},
        {"empty key", {{{"", true}}}},
        {"not finite", {{{"x", std::numeric_limits<double>::infinity()}}}},
        {"long text", {{{"x", std::string(BackendLimits::MaxRemoteTextBytes + 1, 'a')}}}},
    };
    for (const auto& c : refused) {
        auto out = mService->OperatorPublishRemoteValues(c.request);
        ASSERT_FALSE(out.Ok()) << c.what;
        EXPECT_EQ(out.Error().Code, ErrorCode::InvalidRequest) << c.what;
    }
    // None of the refused publishes may have used up a version or changed the set.
    EXPECT_EQ(mService->OperatorGetRemoteValues().Value().Version, second.Value().Version);
    EXPECT_EQ(mService->GetRemoteValues("").Error().Code, ErrorCode::NotAuthenticated);
}

// Two processes' worth of services on one database: a publish based on a
// version is refused once another publish has come first, wherever it came from.
TEST_P(BackendRulesTest, APublishOnAnOldBaseIsRefusedAcrossProcesses) {
    // A second service on the same database and storage kind, with nothing shared in memory
    // between the two through this test.
    auto other = OpenBackend(BackendSettings{}, GetParam(), mTemp);
    ASSERT_TRUE(other);

    // The trailing 0 is the version the publish is based on, which matches a database where
    // nothing has been published. Requests that leave it out, as in the test above, are not held
    // to a base.
    PublishRemoteValuesRequest first{{{"starting_coins", 250.0}}, 0};
    auto one = mService->OperatorPublishRemoteValues(first);
    ASSERT_TRUE(one.Ok()) << one.Error().Message;
    EXPECT_EQ(one.Value().Values, first.Values);
    // Base 0 was right until the publish just before, made through the other service, so the check
    // must be against the database and not against what this service last saw.
    auto late = other->OperatorPublishRemoteValues({{{"starting_coins", 300.0}}, 0});
    ASSERT_FALSE(late.Ok());
    EXPECT_EQ(late.Error().Code, ErrorCode::Conflict);
    auto next = other->OperatorPublishRemoteValues({{{"starting_coins", 300.0}}, one.Value().Version});
    ASSERT_TRUE(next.Ok()) << next.Error().Message;
    // The newest publish went through the other service, and this one must answer with its version
    // rather than an older one it remembers.
    EXPECT_EQ(mService->OperatorGetRemoteValues().Value().Version, next.Value().Version);

    // Saves racing on the same base: exactly one of them is published.
    const std::int64_t base = next.Value().Version;
    std::atomic<int> published{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            // Odd threads use one service and even threads the other, four each, so the race runs
            // both within a service and between the two.
            BackendService& service = i % 2 ? *other : *mService;
            auto out = service.OperatorPublishRemoteValues({{{"starting_coins", 400.0 + i}}, base});
            if (out.Ok())
                ++published;
            else if (out.Error().Code == ErrorCode::Conflict)
                ++refused;
        });
    }
    for (auto& t : threads) t.join();
    // An error other than Conflict is counted in neither total, so 1 and 7 together also show that
    // all eight threads got one of the two proper answers.
    EXPECT_EQ(published.load(), 1);
    EXPECT_EQ(refused.load(), 7);
    EXPECT_GT(mService->OperatorGetRemoteValues().Value().Version, base);
}

TEST_P(BackendRulesTest, AnalyticsBatchesAreCheckedWholeAndKept) {
    const auto a = Login("a");
    using Kind = AnalyticsItem::Kind;
    // Covers each item kind used here with text, a number or no value. The screen name "3 Minutes"
    // passes with its leading digit and its space.
    AnalyticsBatch batch{{
        {Kind::Event, "hand_played", "gametype", std::string("Practice"), "", "2026-12-24T08:00:00"},
        {Kind::Event, "free_wheel_spin", "win", std::int64_t{250}, "", ""},
        {Kind::Event, "out_of_coins", "", std::nullopt, "", ""},
        {Kind::UserProperty, "bet", "", std::string("5"), "", ""},
        {Kind::UserId, "", "", std::string("AnnLee123"), "", ""},
        {Kind::Screen, "3 Minutes", "", std::nullopt, "", ""},
    }};
    auto out = mService->RecordAnalytics(a.SessionTicket, batch);
    ASSERT_TRUE(out.Ok()) << out.Error().Message;
    EXPECT_EQ(out.Value().Accepted, 6);

    AnalyticsBatch bad = batch;
    // Six good items precede the bad one, so the refusal shows that a single bad item turns down
    // the whole batch.
    bad.Items.push_back({Kind::Event, "bad name!", "", std::nullopt, "", ""});
    EXPECT_EQ(mService->RecordAnalytics(a.SessionTicket, bad).Error().Code, ErrorCode::InvalidRequest);
    AnalyticsBatch many;
    // Every item here is valid by itself; only their number, one over the limit, is wrong.
    many.Items.assign(BackendLimits::MaxAnalyticsPerBatch + 1, {Kind::Event, "x", "", std::nullopt, "", ""});
    EXPECT_EQ(mService->RecordAnalytics(a.SessionTicket, many).Error().Code, ErrorCode::InvalidRequest);
    AnalyticsBatch longText{{{Kind::UserProperty, "coins", "", std::string(300, '9'), "", ""}}};
    EXPECT_EQ(mService->RecordAnalytics(a.SessionTicket, longText).Error().Code, ErrorCode::InvalidRequest);
}

TEST_P(BackendRulesTest, TheOperatorLooksUpAPlayerAndEndsItsSessions) {
    const auto a = Login("a");
    // The ticket is dropped on purpose: the same id logs in as the same player, and this second
    // session makes the live count 2 below.
    Login("a");
    ASSERT_TRUE(mService->UpdateDisplayName(a.SessionTicket, {"Ann"}).Ok());
    ASSERT_TRUE(mService->UpdateUserData(a.SessionTicket, {{{"Credit", "100"}}}).Ok());
    ASSERT_TRUE(mService->UpdatePlayerStatistics(a.SessionTicket, {{{kBoard, 40}}}).Ok());
    auto found = mService->OperatorLookupPlayer(a.PlayerId);
    ASSERT_TRUE(found.Ok()) << found.Error().Message;
    EXPECT_EQ(found.Value().DisplayName, "Ann");
    EXPECT_EQ(found.Value().UserDataKeys, 1);
    // Keys count as well as values: "Credit" is 6 bytes and "100" is 3.
    EXPECT_EQ(found.Value().UserDataBytes, 9);
    ASSERT_EQ(found.Value().Statistics.size(), 1u);
    EXPECT_EQ(found.Value().LiveSessions, 2);
    EXPECT_FALSE(found.Value().CreatedAt.empty());

    // Answers how many sessions it ended, both the one whose ticket is kept here and the one whose
    // ticket was dropped.
    EXPECT_EQ(mService->OperatorRevokeSessions(a.PlayerId).Value(), 2);
    EXPECT_EQ(mService->GetUserData(a.SessionTicket, {}).Error().Code, ErrorCode::NotAuthenticated);
    EXPECT_EQ(mService->OperatorLookupPlayer("0000000000000000").Error().Code, ErrorCode::NotFound);
}

// Drops a table through a second connection while the service is open, so that its next read fails
// inside SQLite. The caller may learn only that something internal failed; the table's name goes
// to ReportInternalError.
TEST_P(SqliteRulesTest, DatabaseFailuresReachTheOperatorNotTheCaller) {
    const auto a = Login("a");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(mTemp.File().string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE user_data", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto out = mService->GetUserData(a.SessionTicket, {});
    ASSERT_FALSE(out.Ok());
    EXPECT_EQ(out.Error().Code, ErrorCode::Internal);
    EXPECT_EQ(out.Error().Message.find("user_data"), std::string::npos) << out.Error().Message;
    EXPECT_EQ(out.Error().Message.find("SQLite"), std::string::npos) << out.Error().Message;
    // An assertion that ends the test here, as the next line reads the first entry. Exactly one
    // report also means the failure was not passed on twice.
    ASSERT_EQ(mReported.size(), 1u);
    EXPECT_NE(mReported[0].find("user_data"), std::string::npos) << mReported[0];
}

TEST_P(SqliteRulesTest, ABackupIsACompleteDatabaseOfItsOwn) {
    const auto a = Login("a");
    ASSERT_TRUE(mService->UpdatePlayerStatistics(a.SessionTicket, {{{kBoard, 40}}}).Ok());
    const auto copy = mTemp.Folder() / "copy.sqlite3";
    // Every player's data: the copy is its owner's alone, even under a lax umask.
    const mode_t umaskBefore = ::umask(0022);
    // Under umask 0022 a file created with the usual mode 0666 ends up as 0644, readable by
    // everyone. The backup must narrow its own permissions to 0600 to pass the check below.
    ASSERT_TRUE(mService->Backup(copy).Ok());
    ::umask(umaskBefore);
    EXPECT_EQ(std::filesystem::status(copy).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The first service is closed before the copy is opened, so the answers below can come only
    // from the copy.
    mService.reset();

    BackendSettings settings;
    settings.DatabasePath = copy;
    auto restored = BackendService::Open(settings);
    ASSERT_TRUE(restored.Ok());
    // The false asks for no new account, so the login works only if the player came over with the
    // copy; the equal PlayerId confirms it.
    auto again = restored.Value()->LoginWithCustomId({BackendSettings::DefaultTitleId, false, LoginId("a")});
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.Value().PlayerId, a.PlayerId);
    auto rows = restored.Value()->GetLeaderboard(again.Value().SessionTicket, {kBoard, 0, 3});
    ASSERT_EQ(rows.Value().Rows.size(), 1u);
    EXPECT_EQ(rows.Value().Rows[0].Value, 40);
}

// A file of the first schema, as the game wrote it before boards kept their counts.
TEST(SqliteMigrationTest, AFirstVersionFileKeepsItsPlayersOrderAndData) {
    TempDatabase temp;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(temp.File().string().c_str(), &db), SQLITE_OK);
    // Ann and Bea tie at 50, but Bea has the lower achieved_seq (2 against 3) and so ranks first,
    // against the order of their ids. The counter stands at 3, the highest sequence in use. The
    // board's name has to match kPlainBoard, and user_version marks the file as the first schema.
    const char* v1 = R"sql(
        CREATE TABLE players (id INTEGER PRIMARY KEY, player_id TEXT NOT NULL UNIQUE,
            custom_id_hash TEXT NOT NULL UNIQUE, display_name TEXT, created_at TEXT NOT NULL,
            last_login_at TEXT NOT NULL);
        CREATE TABLE user_data (player INTEGER NOT NULL REFERENCES players(id), key TEXT NOT NULL,
            value TEXT NOT NULL, updated_at TEXT NOT NULL, PRIMARY KEY (player, key)) WITHOUT ROWID;
        CREATE TABLE statistics (player INTEGER NOT NULL REFERENCES players(id), name TEXT NOT NULL,
            value INTEGER NOT NULL, achieved_seq INTEGER NOT NULL, updated_at TEXT NOT NULL,
            PRIMARY KEY (player, name)) WITHOUT ROWID;
        CREATE INDEX statistics_board ON statistics (name, value DESC, achieved_seq);
        CREATE TABLE counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
        CREATE TABLE purchases (receipt_hash TEXT PRIMARY KEY, player INTEGER NOT NULL REFERENCES players(id),
            product_id TEXT NOT NULL, currency TEXT NOT NULL, price INTEGER NOT NULL,
            validated_at TEXT NOT NULL) WITHOUT ROWID;
        INSERT INTO players VALUES (1, 'AAAA', 'AD266F7A1C872F83DE658FEAB0791E3562846E5D5B7E9B34388BFF50D7CFF360', 'Ann', 't', 't'), (2, 'BBBB', 'h2', 'Bea', 't', 't'),
                                   (3, 'CCCC', 'h3', NULL, 't', 't');
        INSERT INTO user_data VALUES (1, 'Credit', '100', 't'), (1, 'HandPlayed', '5', 't');
        INSERT INTO statistics VALUES (1, 'Top scores', 50, 3, 't'), (2, 'Top scores', 50, 2, 't'),
                                      (3, 'Top scores', -7, 1, 't');
        INSERT INTO counters VALUES ('achievement', 3);
        PRAGMA user_version = 1;
    )sql";
    ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The hand-made file is closed before the service opens it, so no second connection can hold a
    // lock during the migration.
    sqlite3_close(db);

    BackendSettings settings = WithPlainBoard();
    settings.DatabasePath = temp.File();
    // Opening is the only step between the old file and the checks, so the migration has to happen
    // here.
    auto opened = BackendService::Open(settings);
    ASSERT_TRUE(opened.Ok()) << opened.Error().Message;
    ExpectTheFirstVersionsDataMigrated(*opened.Value());
}

// Runs each test of the suite once per storage kind; GetParam then gives the kind's name.
INSTANTIATE_TEST_SUITE_P(Storages, BackendRulesTest, ::testing::ValuesIn(StorageKinds()));
// The value is made a std::string because the fixture's parameter is one, the type StorageKinds
// lists.
INSTANTIATE_TEST_SUITE_P(Sqlite, SqliteRulesTest, ::testing::Values(std::string("sqlite")));

}  // namespace
