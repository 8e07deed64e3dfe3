// One line per command, in the order of the overview. Each names a function
// `Command F()` defined in the command's own Cmd*.cpp file.
VANTOREL_COMMAND(ClassifyCommand)
VANTOREL_COMMAND(FinalCommand)
VANTOREL_COMMAND(AdviseCommand)
VANTOREL_COMMAND(EvCommand)
VANTOREL_COMMAND(GameCommand)
VANTOREL_COMMAND(HistoryCommand)
