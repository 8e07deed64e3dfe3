/*
 * Builds the history command's entry: its help texts, its options and RunHistory as the function
 * that does the work. The last field, false, turns takesBatch off, since the command reads one
 * record file and not a hand per input line.
 */
#include "Commands.h"
#include "HistoryRun.h"

// Both options take a value, and HistoryExec.cpp counts on that when it forwards each as two
// words, name then value. The default of 10 is repeated by hand from kDefaultLimit in
// HistoryRun.cpp, so change both together.
Command HistoryCommand() {
    return {
        "history",
        "summary and worst hands of the game's record of played hands",
        "history [--json] [--db PATH] [--limit N]",
        "Reads the record of every hand the game has settled (a SQLite file in the\n"
        "game's data folder unless --db names one) and prints the hands, the share\n"
        "held at the best exact value, the value given up (in coins, and per coin bet),\n"
        "the worst situations by total cost (which strategy rank was held where\n"
        "another was best) and the worst single hands, and once another table than 9/6\n"
        "was played, the figures per pay table. Values are exact EVs for each hand's\n"
        "pay table; \"vantorel-analyze ev\" with its pays shows any hand's 32 holds. Hands\n"
        "played after a hint count neither as mistakes nor as accurate.\n"
        "\n"
        "  vantorel-analyze history\n"
        "  vantorel-analyze history --db saved.sqlite --json --limit 20\n",
        {{"db", true, "the history file (default: history.sqlite in the game's data folder)"},
         {"limit", true, "how many situations and hands to list (default 10)"}},
        RunHistory,
        false,
    };
}
