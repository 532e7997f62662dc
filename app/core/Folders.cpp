#include "app/core/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tsr2 {

std::string ProgramFolder()
{
    if (const char* env = std::getenv("TSR2_DATA_DIR"); env && *env) {
        std::string dir = env;
        if (dir.back() != '/') dir += '/';
        return dir;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path share = ec ? fs::path("share/tsr2") : exe.parent_path().parent_path() / "share" / "tsr2";
    std::string dir = share.lexically_normal().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string ProgramPath(const std::string& relative)
{
    return ProgramFolder() + relative;
}

}  // namespace tsr2
