#pragma once
// What a partial download was fetched for, kept in a small file beside it:
// the address, the offer it belongs to (the release's version, say), the
// length the server announced and the server's validator (a strong ETag, else
// Last-Modified; empty when it gave none), with the rules that decide whether
// a partial download is resumed: only for the same; anything else, or a
// partial without this record, is fetched whole.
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

    // Whether a partial download is ours: the bytes of the partial at
    // `tmpPath` that a download of `url` for `offer` may resume, with its
    // record (from `originPath`) in `recorded`. A partial is resumed only when
    // its record names the same address and offer and it holds no more than
    // the length recorded; any other partial, or one without its record,
    // goes with its record (0, and `recorded` empty).
    static uint64_t Resumable(const std::string& tmpPath, const std::string& originPath, const std::string& url,
                              const std::string& offer, DownloadOrigin& recorded);
    // Removes a partial download and its record.
    static void Drop(const std::string& tmpPath, const std::string& originPath);

    // A part sent for a range request of the partial (a 206, or a 416 for a
    // partial already whole) continues it: the file is the length recorded,
    // and a validator the answer gives is the one recorded. The request sent
    // the recorded validator as If-Range, so a server that knows it sends a
    // part only of that file; where the server gave no validator, the same
    // address, offer and length alone decide. A whole answer (200) never
    // continues a partial: it is written afresh.
    bool Continues(uint64_t answerTotal, const std::string& answerValidator) const;

    // The longest record read back: the address is the longest value in it.
    static constexpr uint64_t kMaxBytes = 64 * 1024;
};
