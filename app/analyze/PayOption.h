#pragma once

// The --pay option of the solver's commands: the game's 9/6 table unless given.

#include <string>

#include "Commands.h"
#include "InputError.h"
#include "analysis/PayTable.h"

inline analysis::PayTable PayOption(const Invocation& inv) {
    analysis::PayTable pay;
    if (auto text = inv.Value("pay")) {
        std::string error;
        if (!analysis::PayTable::Parse(*text, pay, error)) throw InputError("--pay: " + error);
    }
    return pay;
}
