#pragma once
// A folder at a path that the program cannot remove: it holds a file that
// stays (immutable for root, whose rights pass over modes; otherwise in a
// folder without write permission). The folder and its file go when the
// object does.
#include "ReadOnlyPath.h"

#include <memory>
#include <string>

class StuckPath {
public:
    explicit StuckPath(const std::string& path);
    ~StuckPath();
    StuckPath(const StuckPath&) = delete;
    StuckPath& operator=(const StuckPath&) = delete;

    // False when this system would not let it be made, with the reason.
    bool Made() const { return m_lock->Made(); }
    const std::string& Why() const { return m_lock->Why(); }
    // Lets the path be removed again (the user cleared it).
    void Release() { m_lock->Release(); }

private:
    std::string m_path;
    std::unique_ptr<ReadOnlyPath> m_lock;
};
