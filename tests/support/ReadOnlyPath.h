#pragma once
// A file or folder that the program cannot change for as long as the object
// lives: immutable for root, whose rights pass over modes; otherwise without
// its write permission. A read-only folder takes no new file, loses none and
// renames none; a read-only file can be neither written nor, in a read-only
// folder or as root, removed.
#include <string>

class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const std::string& path);
    ~ReadOnlyPath() { Release(); }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    // False when this system would not let it be made, with the reason.
    bool Made() const { return m_why.empty(); }
    const std::string& Why() const { return m_why; }
    // Makes it writable again.
    void Release();

private:
    std::string m_path;
    std::string m_why;
    bool m_immutable = false;
    unsigned m_mode = 0; // the mode to put back, 0 when none was taken
};
