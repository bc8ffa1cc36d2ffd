// Whole numbers as the command lines and scripts of the three programs give them.
#pragma once

#include <optional>
#include <string_view>

// A whole number in decimal from low to high, with nothing else in text: no spaces and no sign but
// a leading minus. Nothing when it is not one, or is out of the range.
std::optional<long long> ParseWholeNumber(std::string_view text, long long low, long long high);
