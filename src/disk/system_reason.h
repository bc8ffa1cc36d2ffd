// The system's reason for a failure, as the program's messages give it.
#pragma once

#include <string>

// The system's reason for an error number, as a phrase: "permission denied".
std::string SystemReason(int error);
