#pragma once
// What a partial download was fetched for, kept in a small file beside it:
// the address, the offer it belongs to (the release's version, say), the
// length the server announced and the server's validator (a strong ETag, else
// Last-Modified; empty when it gave none). A partial is resumed only for the
// same; anything else, or a partial without this record, is fetched whole.
#include <cstdint>
#include <string>

struct DownloadOrigin {
    std::string url;
    std::string offer;
    uint64_t length = 0;
    std::string validator;

    // Reads the record; false when it is missing, not a plain file, too long
    // or not one this program wrote.
    static bool Read(const std::string& path, DownloadOrigin& origin);
    // Writes the record in place of any other; false when it cannot be
    // written whole (a value with a line break, a path that takes no file).
    bool Write(const std::string& path) const;

    // An answer of `length` bytes carrying `validator` (empty: none) is the
    // file recorded. A part sent for an If-Range request needs no validator
    // of its own (`partial`); a whole answer without one is the recorded
    // file only when none was recorded either.
    bool Matches(uint64_t answerLength, const std::string& answerValidator, bool partial) const;

    // The longest record read back: the address is the longest value in it.
    static constexpr uint64_t kMaxBytes = 64 * 1024;
};
