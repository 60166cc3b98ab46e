#include "RecordAppend.h"

#include "Clock.h"
#include "Paths.h"
#include "UniqueFd.h"
#include "WholeIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLockTries = 100;
constexpr uint32_t kLockRetryMs = 10; // 100 x 10 ms: a second at most

// The file's last bytes equal `tail`.
bool EndsWith(int fd, off_t size, const std::string& tail)
{
    if (tail.empty())
        return true;
    if (size < static_cast<off_t>(tail.size()))
        return false;
    std::string last(tail.size(), '\0');
    const ssize_t n = ::pread(fd, last.data(), last.size(), size - static_cast<off_t>(tail.size()));
    return n == static_cast<ssize_t>(last.size()) && last == tail;
}

} // namespace

bool AppendRecord(const std::string& path, const std::string& record, const std::string& header,
                  const std::string& lineEnd)
{
    const std::string resolved = ResolvePathForWriting(path);
    const bool existed = PathExists(resolved);
    UniqueFd file(::open(resolved.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (file.Get() < 0)
        return false;
    // Another writer of the file finishes its line first; one that holds the
    // lock for good is not waited for without end (the append alone is whole).
    for (int tries = 0; ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && tries < kLockTries;
         ++tries)
        Sleep(kLockRetryMs);
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const off_t before = st.st_size;

    std::string bytes;
    if (before == 0)
        bytes = header;
    else if (!EndsWith(file.Get(), before, lineEnd))
        bytes = lineEnd;
    bytes += record;

    if (WriteAll(file.Get(), bytes.data(), bytes.size()) != 0) {
        // A part of the record (a full disk, a size limit): take it back.
        if (::fstat(file.Get(), &st) == 0 && st.st_size != before && ::ftruncate(file.Get(), before) == 0)
            ::fsync(file.Get());
        if (!existed)
            ::unlink(resolved.c_str());
        return false;
    }
    if (::fsync(file.Get()) != 0)
        return false;
    if (!existed)
        SyncFolderOf(resolved);
    return true;
}
