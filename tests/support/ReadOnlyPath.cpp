#include "ReadOnlyPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears the immutable flag of a file or folder; 0 or the errno.
int SetImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

ReadOnlyPath::ReadOnlyPath(const std::string& path) : m_path(path)
{
    if (::geteuid() == 0) {
        if (const int error = SetImmutable(m_path, true); error != 0)
            m_why = std::string("an immutable file cannot be made here: ") + std::strerror(error);
        else
            m_immutable = true;
        return;
    }
    struct stat st;
    if (::stat(m_path.c_str(), &st) != 0 ||
        ::chmod(m_path.c_str(), st.st_mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
        m_why = std::string("the write permission cannot be taken: ") + std::strerror(errno);
        return;
    }
    m_mode = st.st_mode & 07777;
}

void ReadOnlyPath::Release()
{
    if (m_immutable)
        SetImmutable(m_path, false);
    if (m_mode != 0)
        ::chmod(m_path.c_str(), m_mode);
    m_immutable = false;
    m_mode = 0;
}
