// Card text as the analyzer reads it: a parse never fails but with InputError,
// parsed cards read back the same from their formatted text, and every batch
// output line (answers and errors alike) is valid JSON.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>

#include "CardText.h"
#include "Cli.h"
#include "InputError.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto cards = CardText::ParseCount(text, 0, 52);
        std::string formatted;
        for (const auto& card : cards) formatted += CardText::Format(*card) + ",";
        const auto again = CardText::Parse(formatted);
        FuzzCheck(again.size() == cards.size(), "formatted cards parse to another count");
        for (std::size_t i = 0; i < cards.size(); ++i)
            FuzzCheck(again[i].get() == cards[i].get(), "formatted cards parse to other cards");
    } catch (const InputError&) {}

    // The whole input as a batch, one hand a line; the solver's commands are
    // too slow per input, classify exercises the same reading and writing.
    std::istringstream in{std::string(text)};
    std::ostringstream out, err;
    CommandIo io{in, out, err};
    const std::string args[] = {"classify", "--batch"};
    RunCli(args, io);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        FuzzCheck(nlohmann::json::accept(line), "a batch output line is not valid JSON");
    return 0;
}
