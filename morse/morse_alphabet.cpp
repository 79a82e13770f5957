// The Morse code table and the keying of text into dot slots.
#include "qire/morse/morse_alphabet.h"

#include <array>

namespace qire::morse {

namespace {

// Turns characters into dot-and-dash codes and codes into key-down slots. KeyText looks up each
// character with CodeOf, expands it through SlotsOf and sets the gaps between signs itself, while
// KeyDownRuns condenses such slots into runs. All share just this constant table, so calls need no
// order.
constexpr std::array<MorseSign, 45> Table{{
    {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},
    {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
    {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
    {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},  {'0', "-----"}, {'1', ".----"}, {'2', "..---"}, {'3', "...--"},
    {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."},
    {'/', "-..-."}, {'=', "-...-"}, {'?', "..--.."}, {'.', ".-.-.-"}, {',', "--..--"}, {'+', ".-.-."},
    {'-', "-....-"}, {'(', "-.--."}, {')', "-.--.-"},
}};

}  // namespace

std::span<const MorseSign> Alphabet()
{
    return Table;
}

std::string_view CodeOf(char letter)
{
    // The table holds capitals only, so lower case is folded before the search.
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    for (const MorseSign& sign : Table)
        if (sign.Letter == letter)
            return sign.Code;
    return {};
}

std::vector<bool> SlotsOf(std::string_view code)
{
    std::vector<bool> slots;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // The one-slot gap goes before each element but the first, so a sign ends key-down.
        if (i > 0)
            slots.push_back(false);
        slots.insert(slots.end(), code[i] == '-' ? 3 : 1, true);
    }
    return slots;
}

std::vector<bool> KeyText(std::string_view text)
{
    std::vector<bool> slots;
    bool pendingWordGap = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // Blanks only mark a gap: several in a row give one, and leading or trailing ones add
            // no slots.
            pendingWordGap = !slots.empty();
            continue;
        }
        const std::string_view code = CodeOf(c);
        if (code.empty())
            continue;
        // A skipped letter leaves the mark standing, so "A # B" still gets 7 slots between A and
        // B.
        if (!slots.empty())
            slots.insert(slots.end(), pendingWordGap ? 7 : 3, false);
        pendingWordGap = false;
        const std::vector<bool> sign = SlotsOf(code);
        slots.insert(slots.end(), sign.begin(), sign.end());
    }
    return slots;
}

std::vector<std::pair<int, int>> KeyDownRuns(const std::vector<bool>& slots)
{
    std::vector<std::pair<int, int>> runs;
    for (std::size_t j = 0; j < slots.size(); ++j) {
        // A run opens at its first key-down slot, so back() below has an entry: 1 0 1 1 1 gives
        // (0,1) and (2,3).
        if (slots[j] && (j == 0 || !slots[j - 1]))
            runs.emplace_back(static_cast<int>(j), 0);
        if (slots[j])
            ++runs.back().second;
    }
    return runs;
}

}  // namespace qire::morse
