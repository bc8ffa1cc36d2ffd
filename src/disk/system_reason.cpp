// The system's reason for a failure, as the program's messages give it.
#include "disk/system_reason.h"

#include <cstring>

std::string SystemReason(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] + 32);
    return text;
}
