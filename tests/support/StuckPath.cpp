#include "StuckPath.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The file that stays, and what keeps it: for root its own immutable flag,
// for others a folder that takes no change.
std::string Held(const std::string& path)
{
    std::filesystem::create_directories(path);
    const std::string file = path + "/held";
    std::ofstream(file) << "held";
    return ::geteuid() == 0 ? file : path;
}

} // namespace

StuckPath::StuckPath(const std::string& path) : m_path(path), m_lock(std::make_unique<ReadOnlyPath>(Held(path))) {}

StuckPath::~StuckPath()
{
    Release();
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}
