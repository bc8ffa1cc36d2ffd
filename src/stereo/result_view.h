// The Process command: the stereogram on page 1 with the Redo and Return buttons.
#pragma once

void RunResultView();
