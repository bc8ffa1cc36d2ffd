// The Save and Load commands: the canvas to and from a drawing file named in the file dialog.
#pragma once

void SaveDrawing();
void LoadDrawing();
