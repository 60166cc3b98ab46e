#include "SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>

SmallDisk::SmallDisk(const std::string& folder, const std::string& options) : m_folder(folder)
{
    std::filesystem::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        m_why = std::string("a file system of its own cannot be mounted here: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    if (m_why.empty())
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool SmallDisk::Remount(const std::string& options)
{
    return ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
}
