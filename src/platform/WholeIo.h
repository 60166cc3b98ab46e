#pragma once
// Reading and writing a whole buffer through a file descriptor: a read or a
// write may move fewer bytes than asked, or be broken off by a signal before
// it moved any; both go on until the buffer is done.
#include <cstddef>
#include <string>

// 0 when all `size` bytes were written, else the errno (ENOSPC for a write
// that moved nothing without saying why).
int WriteAll(int fd, const void* data, size_t size);
// 0 when all `size` bytes were read, else the errno (EIO for an end of the
// file before them).
int ReadAll(int fd, void* data, size_t size);
// Flushes the entries of the folder that holds `path`, so that a file just
// made or renamed there outlives a power loss. A folder that cannot be
// flushed (some file systems refuse) undoes nothing.
void SyncFolderOf(const std::string& path);
