#pragma once
// What a download job tells its owner. Every call runs on the job's worker thread.
#include "DiskSpace.h"

#include <cstdint>
#include <string>

// The percent reported once the transfer has ended, complete or not.
constexpr unsigned int kDownloadEnded = 101;

// Why the job could not take a file: refused before a byte of it was written,
// or a write that failed on the way.
enum class DownloadRefusal {
    None,     // not refused
    TooLarge, // longer than this program takes
    NoRoom,   // more than the disk holds beside what is there of it
    Blocked,  // a path the job writes stands taken and cannot be cleared or written
};

// The refusal with what the user needs to act on it.
struct DownloadRefused {
    DownloadRefusal reason = DownloadRefusal::None;
    uint64_t needed = 0;    // NoRoom: the bytes still to come
    uint64_t available = 0; // NoRoom: the bytes free on the disk, kRoomUnknown when that cannot be told
    std::string path;       // Blocked: the path in the way
};

class CDownloadCtrlNotify {
public:
    virtual ~CDownloadCtrlNotify() = default;
    // 0 to 100 while transferring, kDownloadEnded when the transfer has ended.
    virtual void OnDownloadProgress(const std::string& url, unsigned int percent) = 0;
    // The job is over, whatever its outcome: the upgrade button that started
    // it is to be given back (normal state, enabled).
    virtual void OnDownloadJobEnded() = 0;
    // The file was refused (before the job's end): the job fails for that reason.
    virtual void OnDownloadRefused(const std::string& url, const DownloadRefused& refused)
    {
        (void)url;
        (void)refused;
    }
};
