// Whole numbers parsed one way for every program.
#include "disk/whole_number.h"

#include <charconv>

// Converts the text with from_chars, then accepts the value only if nothing is left over and both
// inclusive bounds hold.
std::optional<long long> ParseWholeNumber(std::string_view text, long long low, long long high) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // For "12x" value becomes 12 without an error, but ptr stops at the x, short of end.
    if (text.empty() || error != std::errc() || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}
