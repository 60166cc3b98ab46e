#pragma once
// One request of a download job and its answer, on the job's worker. Which
// answer came decides what happens to the ".tmp": a 200 is the whole file and
// is written afresh; a 206 (or a 416 for a ".tmp" already whole) continues
// the ".tmp" only when its record says it is that file (DownloadOrigin).
#include "DiskSpace.h"
#include "DownloadCtrl.h"
#include "DownloadOrigin.h"
#include "UniqueFd.h"

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

class DownloadTransfer {
public:
    enum class Outcome {
        NoAnswer,     // the request could not be made, or no answer came
        BadHeaders,   // a 200 answer without a usable length
        OtherStatus,  // the server answered with a status we do not download
        OpenFailed,   // the ".tmp" cannot be opened
        StartAgain,   // the ".tmp" does not fit the file: discard it and ask for all
        AlreadyWhole, // the ".tmp" holds the whole file already
        EmptyFile,    // a 200 answer of length 0
        Transferred,  // bytes went to the ".tmp", complete or not
        WriteFailed,  // writing the ".tmp" failed
        TooLarge,     // longer than we take: nothing written
        NoRoom,       // more than the disk can hold: nothing written
    };

    // Where the transfer writes and what it was started for.
    struct Files {
        const std::string& tmpPath;
        const std::string& originPath;
        const std::string& offer;
        // What the partial kept from an earlier run was fetched for.
        const DownloadOrigin& recorded;
    };

    DownloadTransfer(CDownloadCtrl* job, const std::string& url, const Files& files,
                     const CDownloadCtrl::Limits& limits, const FreeSpaceQuery& freeSpace)
        : m_job(job), m_url(url), m_files(files), m_limits(limits), m_freeSpace(freeSpace)
    {
    }

    // Asks for the file at `requestUrl` (over TLS when `secure`), for the
    // rest of it when the ".tmp" holds `existing` bytes of it already.
    Outcome Run(const std::string& requestUrl, bool secure, uint64_t existing, std::string& error);
    // What the job makes of the outcome: 1 when it is done with the file, 0
    // when it failed; the messages and the last progress report are given here.
    int Conclude(Outcome outcome, const std::string& error, const std::string& localPath, bool quiet);

private:
    struct CurlSlistDeleter {
        void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    };

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    bool Decide();
    bool DecideWhole();
    bool DecidePartial();
    bool StartBody(uint64_t kept);
    void SetOptions(CURL* c, const std::string& requestUrl, bool secure, char* errbuf, const std::string& range);
    bool Perform(CURLM* multi);
    // Outcome::Transferred when a file of `total` bytes fits, else why not
    // (with the bytes needed and free).
    Outcome Fits(uint64_t total, uint64_t kept);
    // The server's validator of the answer: a strong ETag, else Last-Modified.
    std::string Validator() const;
    // The limits on time and rate; false when the transfer is to stop.
    bool WithinTime(uint32_t start, uint32_t now);
    bool OpenTmp(uint64_t keep);
    size_t Body(const char* data, size_t size);
    void Report(uint64_t done) { m_job->Report(m_url, static_cast<unsigned>(done * 100 / m_total)); }

    CDownloadCtrl* m_job;
    const std::string& m_url;
    const Files& m_files;
    const CDownloadCtrl::Limits& m_limits;
    const FreeSpaceQuery& m_freeSpace;

    uint64_t m_existing = 0;
    bool m_askedRange = false;
    uint32_t m_lastReceive = 0;
    // Every byte the server sent (headers and body), and where the rate window stands.
    uint64_t m_received = 0;
    uint32_t m_windowStart = 0;
    uint64_t m_windowReceived = 0;

    // The answer being read.
    long m_status = 0;
    bool m_haveLength = false;
    uint64_t m_length = 0;
    std::string m_contentRange;
    bool m_hasLocation = false;
    std::string m_etag;
    std::string m_lastModified;

    bool m_decided = false;
    bool m_inBody = false;
    Outcome m_outcome = Outcome::NoAnswer;
    UniqueFd m_tmp;
    uint64_t m_total = 0;
    uint64_t m_written = 0;
    // A refusal's figures: the bytes still to come, the bytes free; and why a write failed.
    uint64_t m_needed = 0;
    uint64_t m_available = 0;
    int m_writeError = 0;
    std::unique_ptr<curl_slist, CurlSlistDeleter> m_headers;
};
