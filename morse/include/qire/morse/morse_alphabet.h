// The Morse alphabet the decoder knows and the synthesiser keys: letters,
// digits and the few punctuation signs a beacon or an operator sends.
#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace qire::morse {

struct MorseSign {
    char Letter;
    std::string_view Code;  // '.' and '-'
};

std::span<const MorseSign> Alphabet();

// The code of a letter (either case), empty when it has none.
std::string_view CodeOf(char letter);

// Key-down pattern of one sign in dot slots, without the gap after it:
// ".-" gives 1 0 1 1 1.
std::vector<bool> SlotsOf(std::string_view code);

// The key-down runs of a sign's slots: first slot and length of each.
std::vector<std::pair<int, int>> KeyDownRuns(const std::vector<bool>& slots);

// Key pattern of a text in dot slots: 3 slots between signs, 7 between
// words (blanks, tabs and line breaks). Letters without a code are skipped.
std::vector<bool> KeyText(std::string_view text);

}  // namespace qire::morse
