// Where the program's own data files are read from: the icon file and the help file.
#pragma once

#include <string>

// The name to open for one of the program's data files (the icon file, the help file). The
// current folder comes first, exactly as the program has always looked there (ignoring case, for
// files copied from a DOS disk): whatever is there under that name is the one used, even when it
// cannot be read. Only when nothing of that name is there is it the copy installed with the
// program, in the data folder the build placed beside the program's own folder; when that has
// none either, the name in the current folder, so that the program says the file is missing.
std::string ProgramDataFile(const std::string& name);
