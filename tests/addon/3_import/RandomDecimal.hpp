// Decimal texts of every shape a reader of levels has to weigh, for tests
// that compare a reader with std::from_chars.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace ImportTests {

// Writes into `text` an optional sign, 1 to 21 digits (past 2^53 and past 19
// digits), 0 to `maxZeros` leading zeros, the mark anywhere or nowhere, and,
// one time in `exponentEvery`, an exponent ('e' or 'E', a sign or none, 0 to
// 39) around the reach of a table of powers.
inline void RandomDecimal(std::mt19937_64& random, std::string& text, int maxZeros, int exponentEvery)
{
    const std::uint64_t bits = random();
    text.clear();
    if (bits & 1)
        text += '-';
    const int digits = 1 + static_cast<int>((bits >> 1) % 21);
    const int mark = static_cast<int>((bits >> 6) % static_cast<std::uint64_t>(digits + 2)) - 1;  // -1: none
    text.append(static_cast<std::size_t>((bits >> 11) % static_cast<std::uint64_t>(maxZeros + 1)), '0');
    for (int d = 0; d < digits; ++d) {
        if (d == mark)
            text += '.';
        text += static_cast<char>('0' + random() % 10);
    }
    if (mark == digits)
        text += '.';
    if ((bits >> 13) % static_cast<std::uint64_t>(exponentEvery) == 0) {
        text += (bits >> 15) & 1 ? 'e' : 'E';
        const int sign = static_cast<int>((bits >> 16) % 3);
        if (sign == 1)
            text += '-';
        else if (sign == 2)
            text += '+';
        text += std::to_string((bits >> 18) % 40);
    }
}

}  // namespace ImportTests
