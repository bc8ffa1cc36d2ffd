// The Help command: the help file paged through on page 1.
#pragma once

constexpr const char* HelpFile = "quorvant.hlp";

void ShowHelp();
