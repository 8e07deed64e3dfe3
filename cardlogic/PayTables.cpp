/*
 * Maps a final hand's rank to its multiplier in a pay table, and finds tables by name in the fixed
 * catalogue. Lookups that miss fall back to the first entry, so a caller that must tell an unknown
 * name apart asks IsKnown first.
 */
#include "cardlogic/PayTables.h"

#include <string>

// The indexes follow the order of pays, not the rank values, which also include draws. Those,
// LowPair and Garbage pay 0.
int JacksPayTable::Multiplier(HandRank rank) const {
    switch (rank) {
        case HandRank::RoyalStraightFlush: return pays[0];
        case HandRank::StraightFlush: return pays[1];
        case HandRank::FourOfAKind: return pays[2];
        case HandRank::FullHouse: return pays[3];
        case HandRank::Flush: return pays[4];
        case HandRank::Straight: return pays[5];
        case HandRank::ThreeOfAKind: return pays[6];
        case HandRank::TwoPairs: return pays[7];
        case HandRank::HighPair: return pays[8];
        default: return 0;
    }
}

double JacksPayTable::Win(HandRank rank, double bet) const { return Multiplier(rank) * bet; }

// The returned view points into the static texts, so it outlives the table object it was asked of.
std::string_view JacksPayTable::PayText() const {
    // One text per table of the catalogue, made once.
    static const auto texts = [] {
        std::array<std::string, PayTables::kAll.size()> out;
        for (std::size_t t = 0; t < out.size(); ++t)
            for (std::size_t i = 0; i < 9; ++i)
                out[t] += (i == 0 ? "" : ",") + std::to_string(PayTables::kAll[t].pays[i]);
        return out;
    }();
    for (std::size_t t = 0; t < PayTables::kAll.size(); ++t)
        if (PayTables::kAll[t].name == name) return texts[t];
    return texts[0];
}

namespace PayTables {

const JacksPayTable& ByName(std::string_view name) {
    for (const JacksPayTable& t : kAll)
        if (t.name == name) return t;
    return kAll[0];
}

bool IsKnown(std::string_view name) {
    for (const JacksPayTable& t : kAll)
        if (t.name == name) return true;
    return false;
}

}  // namespace PayTables
