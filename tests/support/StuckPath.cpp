#include "StuckPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears the immutable flag of a file; 0 or the errno.
int SetImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int flags = 0;
    int error = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            error = errno;
    }
    ::close(fd);
    return error;
}

} // namespace

StuckPath::StuckPath(const std::string& path) : m_path(path), m_file(path + "/held")
{
    std::filesystem::create_directories(m_path);
    std::ofstream(m_file) << "held";
    if (::geteuid() == 0) {
        if (const int error = SetImmutable(m_file, true); error != 0)
            m_why = std::string("an immutable file cannot be made here: ") + std::strerror(error);
        else
            m_immutable = true;
    } else {
        m_locked = ::chmod(m_path.c_str(), 0555) == 0;
        if (!m_locked)
            m_why = std::string("the folder's write permission cannot be taken: ") + std::strerror(errno);
    }
}

StuckPath::~StuckPath()
{
    Release();
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void StuckPath::Release()
{
    if (m_immutable)
        SetImmutable(m_file, false);
    if (m_locked)
        ::chmod(m_path.c_str(), 0755);
    m_immutable = m_locked = false;
}
