#pragma once
// A file descriptor that closes itself: every descriptor the program opens on
// a file is held by one of these, so no road out of a function leaves it open.
#include <cerrno>
#include <unistd.h>

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    // Holds `fd` in place of the one held (which is closed).
    void Reset(int fd = -1)
    {
        Close();
        m_fd = fd;
    }
    // Closes now; the errno of a failed close (a file system that writes
    // late reports a full disk here), else 0.
    int Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd = -1;
};
