// The program's data files, from the current folder or from the installation.
#include "disk/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "disk/careful_file.h"

// The installed data folder relative to the folder of the program's executable
// ("../share/quorvantis"), set by the build from the install layout. Relative, so that an
// installation moved as a whole, or staged under another root, still finds its own files.
#ifndef QUORVANTIS_INSTALLED_DATA
#define QUORVANTIS_INSTALLED_DATA ""
#endif

static bool Present(const std::string& name) {
    struct stat st {};
    return lstat(name.c_str(), &st) == 0;
}

// The installed data folder, or "" when the build set none or the program's own place is unknown.
static std::string InstalledDataFolder() {
    const std::string relative = QUORVANTIS_INSTALLED_DATA;
    if (relative.empty()) return "";
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return "";
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.find_last_of('/');
    if (slash == std::string::npos) return "";
    return program.substr(0, slash + 1) + relative;
}

std::string ProgramDataFile(const std::string& name) {
    const std::string here = MatchNameIgnoringCase(name);
    if (Present(here)) return here;
    const std::string folder = InstalledDataFolder();
    if (folder.empty()) return here;
    const std::string installed = folder + "/" + name;
    return Present(installed) ? installed : here;
}
