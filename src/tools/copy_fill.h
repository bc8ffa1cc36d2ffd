// Tool 9, "Copy and paste", and tool 10, "Paint shape".
#pragma once

void RunCopyPaste();
void RunPaintFill();
