#pragma once
// A file system of a given size (a tmpfs) mounted at a folder for a test, gone
// with the object: a disk that fills up for real. Mounting needs root (or the
// right to mount); where it is refused the test skips with the reason.
#include <string>

class SmallDisk {
public:
    // `options` as tmpfs takes them: "size=512k", "size=1m,nr_inodes=16".
    SmallDisk(const std::string& folder, const std::string& options);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_why.empty(); }
    const std::string& Why() const { return m_why; }
    // New options for the mounted disk (the user made room); what it holds stays.
    bool Remount(const std::string& options);

private:
    std::string m_folder;
    std::string m_why;
};
