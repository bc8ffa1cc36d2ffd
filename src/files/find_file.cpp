// The existence test of the disk: a name counts only when it names an ordinary (regular) file,
// so directories, devices and pipes are not found and never opened.
#include "files/find_file.h"

#include <filesystem>
#include <system_error>

bool FindOrdinaryFile(const std::string& name) {
    if (name.empty()) return false;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    return !error && std::filesystem::is_regular_file(status);
}
