/*
 * Declares the game's options on a CLI11 app and ties each to a field of GameOptions, so parsing
 * writes straight into the caller's object and an absent option leaves its default.
 */
#include "app/game/GameCommandLine.h"

// CLI11 keeps references to the fields of o, so o must outlive the parse.
void DefineGameCommandLine(CLI::App& app, GameOptions& o) {
    app.name("vantorel");
    app.description(
        "vantorel: the Jacks or Better video poker trainer. Opens its window on the main menu;\n"
        "with --script it runs a scenario script, in the window or, with --headless, without one.");
    cmdline::Style(app);
    auto* script = app.add_option("--script", o.script,
                                  "run a scenario script (- reads standard input); see "
                                  "/usr/share/doc/vantorel/docs/SCRIPTING.md")
                       ->type_name("FILE");
    // A headless run has only the script to drive it, so the parser refuses this flag alone.
    app.add_flag("--headless", o.headless,
                 "no window (needs --script); storage in memory unless the script says otherwise")
        ->needs(script);
    app.add_option("--scene", o.scene, "the first screen when no script runs (default MainMenu)")->type_name("NAME");
    app.add_flag("--verbose", o.verbose, "copy the log to standard error");
    // Zero is refused, so a frames value of 0 means the option was not given.
    app.add_option("--frames", o.frames, "quit the window after N frames (start-up and idle measurements)")
        ->type_name("N")
        ->check(cmdline::WholeNumber(1, 1'000'000'000'000));
    app.add_flag("--list-scenes", o.listScenes, "print the screens' names, one a line");
    app.footer(
        "The game's documentation (scenario scripts, the data folder, the server) is in\n"
        "/usr/share/doc/vantorel/.");
}
