// The leaderboard screen against the fake backend: rows, places, the player's
// blue name, board switching and its focus memory.
#include <string>
#include <vector>

#include "MenuTestWorld.h"
#include "screens/LeaderboardController.h"

namespace {

using engine::LeaderboardEntry;

// Gives the fake backend ready-made boards, opens the leaderboard from the main menu and checks
// its rows, colours, buttons and log lines. SetBoard stores two lists per board: the top entries,
// for the three upper rows, and a window around the player, for the seven lower ones. Boards and
// backend settings are made before Open, because the login and the first request happen inside it.
// After a click the tests run frames to let the answer arrive, and some read the screen before
// that to see the waiting state.
class LeaderboardTest : public MenuTestWorld {
protected:
    static std::vector<LeaderboardEntry> Entries(int from, int to, const std::string& prefix = "P") {
        std::vector<LeaderboardEntry> out;
        // Both ends are included and places count from 0: Entries(0, 1) gives P0 with 1000 and P1
        // with 999. The last field, the player id, stays empty, so no row is the player's until a
        // test sets one.
        for (int p = from; p <= to; ++p) out.push_back({p, 1000 - p, prefix + std::to_string(p), ""});
        return out;
    }
    // A board whose top request answers the first three entries and whose window
    // around the player is the given entries.
    void SetBoard(const std::string& name, std::vector<LeaderboardEntry> top, std::vector<LeaderboardEntry> around) {
        backend->Boards[name] = std::move(top);
        backend->Around[name] = std::move(around);
    }
    // From the menu, as a player comes: by then the login has been answered.
    void Open() {
        storage->SetString("DontShowBJBannerAgain", "True");
        Launch("MainMenu", 5);
        ASSERT_TRUE(Click("LoadLeaderboard"));
        Frames(10);
        // An ASSERT in a helper leaves only the helper; the test that called it goes on after the
        // failure.
        ASSERT_EQ(SceneName(), "Leaderboard");
    }
    std::vector<std::string> Column(const std::string& prefix, int rows) {
        std::vector<std::string> out;
        for (int i = 0; i < rows; ++i) out.push_back(TextOf(prefix + std::to_string(i)));
        return out;
    }
    using Strings = std::vector<std::string>;
};

TEST_F(LeaderboardTest, TwoPlayersFillTwoTopRows) {
    SetBoard("Top 3 minutes", Entries(0, 1), Entries(0, 1));
    Open();
    EXPECT_EQ(TextOf("BoardName"), "Top 3 minutes");
    EXPECT_EQ(Column("TopNames", 3), (Strings{"P0", "P1", ""}));
    EXPECT_EQ(Column("TopScores", 3), (Strings{"1000", "999", ""}));
    // The window holds the same two players as the top list. They are shown once, so the lower
    // rows stay blank and the log below counts 2 results, not 4.
    EXPECT_EQ(Column("ButtomNames", 7), Strings(7, ""));
    EXPECT_EQ(Column("ButtomPositions", 7), Strings(7, ""));
    EXPECT_TRUE(log->Contains("PLIM: Leaderboard updated from Vaultry!"));
    EXPECT_TRUE(log->Contains("PLIM: Leaderboard Top 3 minutes has 2 results."));
    EXPECT_FALSE(IsShown("BoardStatus"));
}

// A new backend has nobody on either board: each board still shows its name,
// and both arrows work once its (empty) answer is in.
TEST_F(LeaderboardTest, EmptyBoardsShowTheirNamesAndTheArrowsWork) {
    // No board is set here, so the backend has no entries for either name.
    Open();
    EXPECT_TRUE(log->Contains("PLIM: Leaderboard Top 3 minutes has 0 results."));
    EXPECT_EQ(TextOf("BoardName"), "Top 3 minutes");
    EXPECT_EQ(Column("TopNames", 3), Strings(3, ""));
    EXPECT_TRUE(ButtonOf("LeftButton").Interactable());
    EXPECT_TRUE(ButtonOf("RightButton").Interactable());
    ASSERT_TRUE(Click("RightButton"));
    Frames(5);
    EXPECT_EQ(TextOf("BoardName"), "Top 10 minutes");
    EXPECT_TRUE(ButtonOf("LeftButton").Interactable());
    ASSERT_TRUE(Click("LeftButton"));
    Frames(5);
    EXPECT_EQ(TextOf("BoardName"), "Top 3 minutes");
    EXPECT_TRUE(ButtonOf("RightButton").Interactable());
}

TEST_F(LeaderboardTest, ElevenEntriesFillEveryRowAndTheLastIsNotShown) {
    SetBoard("Top 3 minutes", Entries(0, 2), Entries(12, 21));
    Open();
    // The two lists offer 3 + 10 = 13 different entries, of which 11 are counted. The screen has 3
    // + 7 = 10 rows, so one counted entry has no row.
    EXPECT_TRUE(log->Contains("PLIM: Leaderboard Top 3 minutes has 11 results."));
    EXPECT_EQ(Column("TopNames", 3), (Strings{"P0", "P1", "P2"}));
    EXPECT_EQ(Column("ButtomNames", 7), (Strings{"P12", "P13", "P14", "P15", "P16", "P17", "P18"}));
    // Places count from 1: 0-based place 14 reads 15.
    EXPECT_EQ(Column("ButtomPositions", 7), (Strings{"13", "14", "15", "16", "17", "18", "19"}));
    // Scores follow from the places: 1000 - 12 = 988 for P12, whose position reads 12 + 1 = 13.
    EXPECT_EQ(Column("ButtomScores", 7), (Strings{"988", "987", "986", "985", "984", "983", "982"}));
}

TEST_F(LeaderboardTest, ThePlayersRowIsPureBlueWhereverItIsAndANamesakesIsNot) {
    ReturningPlayer("P1");
    SetBoard("Top 3 minutes", Entries(0, 2), Entries(0, 9));
    // The lists must be set before they are indexed, as the index is not checked. The id marks the
    // player; the name given above does not decide the colour.
    backend->Boards["Top 3 minutes"][1].PlayerId = backend->PlayerId;
    backend->Around["Top 3 minutes"][5].PlayerId = backend->PlayerId;  // the player, further down
    backend->Around["Top 3 minutes"][6].DisplayName = "P1";            // a namesake
    Open();
    const engine::Color blue = LeaderboardController::kPlayerColor;
    EXPECT_EQ(blue, engine::Color::RGB(0, 0, 255, 255));
    EXPECT_EQ(Label("TopNames1").color, blue);
    EXPECT_NE(Label("TopNames0").color, blue);
    // The window's first three entries are already in the top rows, so lower row i shows window
    // entry i + 3: entry 5, with the player's id, lands in row 2, and entry 6 in row 3.
    EXPECT_EQ(Label("ButtomNames2").color, blue);
    EXPECT_NE(Label("ButtomNames1").color, blue);
    EXPECT_EQ(TextOf("ButtomNames3"), "P1");
    // The same name as the player's without the same id stays in the ordinary colour.
    EXPECT_NE(Label("ButtomNames3").color, blue);
}

TEST_F(LeaderboardTest, SwitchingToASmallerBoardLeavesOnlyItsRows) {
    SetBoard("Top 3 minutes", Entries(0, 2), Entries(0, 9));
    SetBoard("Top 10 minutes", Entries(0, 2, "T"), Entries(0, 3, "T"));
    // Window entry 3 becomes lower row 0, so that row is blue before the switch, and the next
    // board must undo it.
    backend->Around["Top 3 minutes"][3].PlayerId = backend->PlayerId;
    ReturningPlayer("P3");
    Open();
    EXPECT_EQ(Column("ButtomNames", 7), (Strings{"P3", "P4", "P5", "P6", "P7", "P8", "P9"}));
    ASSERT_EQ(Label("ButtomNames0").color, LeaderboardController::kPlayerColor);

    ASSERT_TRUE(Click("RightButton"));
    // Waiting: rows blank, switching buttons off.
    EXPECT_EQ(Column("TopNames", 3), Strings(3, ""));
    // Both arrows are off while an answer is awaited, so a second switch cannot start before the
    // first is done.
    EXPECT_FALSE(ButtonOf("LeftButton").Interactable());
    EXPECT_FALSE(ButtonOf("RightButton").Interactable());
    Frames(5);
    EXPECT_EQ(TextOf("BoardName"), "Top 10 minutes");
    EXPECT_EQ(Column("TopNames", 3), (Strings{"T0", "T1", "T2"}));
    // T0 to T2 are in the top rows, which leaves T3 alone. The other six rows held P4 to P9 and
    // must now be empty.
    EXPECT_EQ(Column("ButtomNames", 7), (Strings{"T3", "", "", "", "", "", ""}));
    // T3 has no player id, so the blue that P3 left on this row has to be taken back.
    EXPECT_NE(Label("ButtomNames0").color, LeaderboardController::kPlayerColor);
    EXPECT_TRUE(ButtonOf("RightButton").Interactable());

    ASSERT_TRUE(Click("LeftButton"));
    Frames(5);
    EXPECT_EQ(TextOf("BoardName"), "Top 3 minutes");
}

TEST_F(LeaderboardTest, InTvModeTheSwitchingButtonGetsFocusBack) {
    AndroidTvChecker::SetAndroidTV();
    SetBoard("Top 3 minutes", Entries(0, 2), Entries(0, 5));
    SetBoard("Top 10 minutes", Entries(0, 2), Entries(0, 5));
    // Holds the board answers until a release, so the test decides when each one arrives. The hold
    // stays on after the first release, and the second request needs its own.
    backend->Configure("leaderboard.delay", "hold");
    Open();
    backend->Configure("release", "all");
    Frames(5);
    ASSERT_TRUE(ButtonOf("RightButton").Interactable());
    ASSERT_TRUE(Click("RightButton"));
    // The click moves the focus to the button, which is then switched off while the board loads.
    ASSERT_EQ(app->Events().CurrentSelectedGameObject(), &Object("RightButton"));
    app->Events().SetSelectedGameObject(nullptr);  // the focus wanders while waiting
    backend->Configure("release", "all");
    Frames(5);
    // The focus returns to the arrow that was pressed once the answer has come and the button
    // works again.
    EXPECT_EQ(app->Events().CurrentSelectedGameObject(), &Object("RightButton"));
}

TEST_F(LeaderboardTest, WithoutALoginTheBoardsSayTheyNeedTheServerAndTheStoredNameShows) {
    // Set before Open, since the login is tried while the menu starts.
    backend->Configure("login", "fail:offline");
    storage->SetString("Username", "Quiet Otter");
    SetBoard("Top 3 minutes", Entries(0, 2), Entries(0, 5));
    Open();
    // The board has entries in the backend, but without a login none is asked for, so the rows
    // stay blank.
    EXPECT_EQ(Column("TopNames", 3), Strings(3, ""));
    EXPECT_EQ(TextOf("BoardName"), "Top 3 minutes");
    EXPECT_TRUE(IsShown("BoardStatus"));
    EXPECT_EQ(TextOf("BoardStatus"), "The leaderboards need the server, which cannot be reached now.");
    EXPECT_EQ(TextOf("PlayerName"), "Playing as Quiet Otter");
    // No answer is coming, so the arrows still switch the board.
    ASSERT_TRUE(Click("RightButton"));
    // Read with no frame in between: the name changes at the click itself, not with an answer.
    EXPECT_EQ(TextOf("BoardName"), "Top 10 minutes");
    EXPECT_TRUE(IsShown("BoardStatus"));
    EXPECT_TRUE(
        log->Contains("Vaultry: Skipping updating leaderboard from vaultry because user not logedin to vaultry"));
}

TEST_F(LeaderboardTest, ClosingTheScreenStopsListening) {
    SetBoard("Top 3 minutes", Entries(0, 2), Entries(0, 5));
    Open();
    // Other parts may listen to the same event, so the test compares with this count and does not
    // expect zero after closing.
    const int listening = GameState::mVaultryEngine->LeaderboardUpdated.ListenerCount();
    EXPECT_GE(listening, 1);
    ASSERT_TRUE(Click("BackButton"));
    Frames(2);
    EXPECT_EQ(GameState::mVaultryEngine->LeaderboardUpdated.ListenerCount(), listening - 1);
    // A refresh started by someone else after the screen closed reaches no handler of it.
    GameState::mVaultryEngine->UpdateLoaderboard("Top 3 minutes");
    Frames(5);
    // The one line comes from the opening of the screen; a second would mean the closed screen
    // still handled the refresh.
    EXPECT_EQ(log->Count("PLIM: Leaderboard updated from Vaultry!"), 1);
}

}  // namespace
