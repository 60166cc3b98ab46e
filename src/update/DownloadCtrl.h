#pragma once
// One HTTP download on a worker thread: the file is written to the target's
// name + ".tmp", and the ".tmp" takes the target's name once it holds the
// whole file. Beside a partial ".tmp" its record (".tmp.origin") says what it
// was fetched for; an earlier run's partial is resumed with a range request
// only for the same address, offer, length and validator, and anything else
// is fetched whole. Progress goes to a CDownloadCtrlNotify in percent.
#include "DiskSpace.h"
#include "DownloadCtrlNotify.h"
#include "DownloadOrigin.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CDownloadCtrl {
public:
    CDownloadCtrl();
    // Cancels a running transfer and waits for its worker; nothing is reported
    // after that. Not to be called from the job's own notify callbacks.
    ~CDownloadCtrl();
    CDownloadCtrl(const CDownloadCtrl&) = delete;
    CDownloadCtrl& operator=(const CDownloadCtrl&) = delete;

    // Starts the worker: 1 when started, 0 while another transfer of this job runs.
    int StartDownload(const std::string& url, const std::string& localPath, bool quiet);
    // The worker's body: 0 for an empty url or local path, else DownloadFile's result.
    static unsigned int DownloadThreadProc(CDownloadCtrl* job);
    // The transfer itself, on the calling thread: 1 when the server answered
    // (whatever the status), 0 when the request could not be made or failed.
    // The job's paths are cleared first (ClearPaths); what cannot be removed
    // is refused as Blocked, naming the path.
    static int DownloadFile(CDownloadCtrl* job, const std::string& url, const std::string& localPath, bool quiet);
    // Clears the paths a download to `localPath` writes (the target, the
    // ".tmp" and its record): whatever stands there and is no file the job
    // may go on writing (a folder, a link, which is never followed, a
    // read-only file) is removed. False, with the path still in the way in
    // `blocked`, when something cannot be removed.
    static bool ClearPaths(const std::string& localPath, std::string& blocked);

    void SetNotify(CDownloadCtrlNotify* notify) { m_notify = notify; }
    // What the next downloads are for (the release they fetch): a partial is
    // resumed only for the same offer. Empty unless set.
    void SetOffer(const std::string& offer);
    // Puts the file that this job's last transfer made whole at `localPath`
    // back as a whole partial download with its record, for the owner that
    // cannot use it now: the next download of the same offer from the same
    // address asks the server only whether its file is still the same, and
    // fetches nothing when it is. False, with nothing of it kept at the
    // partial's place, when the file is not that one or cannot be put back.
    bool ReturnToPartial(const std::string& localPath);
    // Stops a running transfer after the current chunk.
    void Cancel() { m_cancel = 1; }
    bool IsRunning() const { return m_running; }
    // Waits until the worker (if any) has ended.
    void WaitForEnd();

    // Longest wait for any byte from the server, on the program clock.
    void SetReceiveTimeout(uint32_t ms) { m_receiveTimeoutMs = ms; }

    // What one transfer may take, whatever the server does. A server that
    // sends a byte now and then never trips the receive time-out, so the
    // whole request has a time of its own and the body a least rate; a
    // transfer over either ends as a broken one (its ".tmp" stays for the
    // next start). A length over maxBytes, or more than the disk can hold,
    // is refused before anything is written, and the owner told why; a
    // ".tmp" of a file over maxBytes goes (it could only be refused again),
    // one refused for the disk stays to be resumed once there is room.
    struct Limits {
        uint32_t totalMs = kDefaultTotalTimeoutMs;              // request sent to last byte, program clock
        uint32_t minBytesPerSecond = kDefaultMinBytesPerSecond; // over each rate window
        uint32_t rateWindowMs = kDefaultRateWindowMs;
        uint64_t maxBytes = kMaxDownloadBytes;
    };
    void SetLimits(const Limits& limits);
    // Where the free space of the target's disk is asked (FreeDiskSpace unless set).
    void SetFreeSpaceQuery(FreeSpaceQuery query);
    // Shows an error text when the job is not quiet; the owner supplies the
    // message box (the default only traces).
    void SetMessageBox(std::function<void(const std::string&)> show);

    struct UrlParts {
        std::string host;
        uint16_t port = 80;
        std::string object;  // without a leading '/'
        bool secure = false; // https
        bool operator==(const UrlParts&) const = default;
    };
    // Scheme and "//" dropped; "host:port/object" or "host/object" (port 80,
    // or 443 for an "https:" address, which is fetched over TLS).
    static UrlParts SplitUrl(const std::string& url);

    static constexpr uint32_t kDefaultReceiveTimeoutMs = 10000;
    static constexpr uint32_t kDefaultTotalTimeoutMs = 10 * 60 * 1000;
    static constexpr uint32_t kDefaultMinBytesPerSecond = 1024;
    static constexpr uint32_t kDefaultRateWindowMs = 30000;
    static constexpr uint64_t kMaxDownloadBytes = uint64_t(512) * 1024 * 1024;
    // The job's working files beside the target: the partial file and its record.
    static constexpr const char* kPartialSuffix = ".tmp";
    static constexpr const char* kOriginSuffix = ".tmp.origin";

private:
    friend class DownloadTransfer;
    void Report(const std::string& url, unsigned int percent);
    void Refused(const std::string& url, const DownloadRefused& refused);
    void JobEnded();
    void ShowMessage(const std::string& text, bool quiet);
    // The file a transfer made whole, and what it was fetched for (empty path: none).
    void SetWhole(const std::string& localPath, const DownloadOrigin& origin);

    std::string m_url;
    std::string m_localPath;
    bool m_quiet = true;
    std::atomic<int> m_cancel{0};
    std::atomic<CDownloadCtrlNotify*> m_notify{nullptr};

    std::atomic<uint32_t> m_receiveTimeoutMs{kDefaultReceiveTimeoutMs};
    // Guards the message box, the limits, the free-space query, the offer and the last whole file.
    std::mutex m_messageMutex;
    std::function<void(const std::string&)> m_messageBox;
    Limits m_limits;
    FreeSpaceQuery m_freeSpace;
    std::string m_offer;
    std::string m_wholePath;
    DownloadOrigin m_wholeOrigin;
    std::mutex m_mutex; // guards the worker handle
    std::atomic<bool> m_running{false};
    std::thread m_worker;
};
