// The existence test of the disk: an ordinary file of that name (not a directory, not hidden).
#pragma once

#include <string>

bool FindOrdinaryFile(const std::string& name);
