// Tool 1, "Write text": typed characters in the 8 x 8 font at LetterSize.
#pragma once

void RunTextTool();
