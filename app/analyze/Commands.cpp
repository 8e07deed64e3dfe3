/*
 * Builds the table of subcommands from CommandList.h and answers lookups in it, reads the options
 * and words of a parsed command line, and writes a hand rank's JSON fields. The list is included
 * twice with VANTOREL_COMMAND meaning something else each time: first it declares the factories,
 * then it calls them in the same order. The table is made on the first call to AllCommands and
 * kept, so pointers returned by FindCommand stay valid.
 */
#include "Commands.h"

#include "JsonWriter.h"
#include "cardlogic/Hand.h"

#define VANTOREL_COMMAND(factory) Command factory();
#include "CommandList.h"
#undef VANTOREL_COMMAND

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
#define VANTOREL_COMMAND(factory) factory(),
#include "CommandList.h"
#undef VANTOREL_COMMAND
    };
    return commands;
}

const Command* FindCommand(std::string_view name) {
    for (const auto& c : AllCommands())
        if (c.name == name) return &c;
    return nullptr;
}

bool Invocation::Has(std::string_view name) const {
    for (const auto& [key, value] : options)
        if (key == name) return true;
    return false;
}

// Runs through the whole list rather than stopping at a match, so `--pay a --pay b` gives b;
// nullopt means the option was not given.
std::optional<std::string> Invocation::Value(std::string_view name) const {
    std::optional<std::string> found;
    for (const auto& [key, value] : options)
        if (key == name) found = value;
    return found;
}

std::string Invocation::CardsText() const {
    std::string text;
    for (const auto& word : cards) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

void WriteRankFields(JsonWriter& json, HandRank rank) {
    const int value = static_cast<int>(rank);
    const auto render = [](std::string& out, HandRank r) {
        JsonWriter w(out);
        w.Key("rank").Int(static_cast<int>(r));
        w.Key("name").String(HandRankName(r));
        w.Key("text").String(Hand::GetRankNameText(r));
        w.Key("return").Number(Hand::GetRankReturn(r));
    };
    // Rendered once per rank: a long batch writes them millions of times.
    static const auto rendered = [&] {
        std::vector<std::string> all(AllHandRanks.size());
        for (std::size_t i = 0; i < all.size(); ++i) render(all[i], AllHandRanks[i]);
        return all;
    }();
    if (IsHandRank(value)) {
        // The index relies on ranks being numbered in tens in the order of AllHandRanks: value 30
        // gives 30 / 10 - 1 = 2, the third entry. Other values take the branch below and are
        // rendered afresh.
        json.Raw(rendered[static_cast<std::size_t>(value / 10 - 1)]);
    } else {
        std::string members;
        render(members, rank);
        json.Raw(members);
    }
}
