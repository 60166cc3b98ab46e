#include "DownloadTransfer.h"

#include "Clock.h"
#include "DebugTrace.h"
#include "WholeIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kAgent = "My Session";
constexpr const char* kOpenFailedText = "Open file failed, please comfirm the file is not in use!";
constexpr const char* kTooLargeText = "The file is larger than this program takes";
constexpr const char* kNoRoomText = "The file is larger than the free space of this disk";
constexpr size_t kChunk = 1024;
constexpr size_t kMaxErrorText = 64;
constexpr int kPollMs = 50;
constexpr long kMaxRedirects = 5;

std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// Strict decimal number of a header value; false for anything else.
bool ParseNumber(const char*& p, uint64_t& value)
{
    if (*p < '0' || *p > '9')
        return false;
    value = 0;
    while (*p >= '0' && *p <= '9') {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
        ++p;
    }
    return true;
}

// "bytes first-last/total", or "bytes */total" (first = UINT64_MAX then).
bool ParseContentRange(const std::string& text, uint64_t& first, uint64_t& last, uint64_t& total)
{
    const char* p = text.c_str();
    if (strncasecmp(p, "bytes", 5) != 0)
        return false;
    p += 5;
    while (*p == ' ')
        ++p;
    if (*p == '*') {
        ++p;
        first = last = UINT64_MAX;
    } else {
        if (!ParseNumber(p, first) || *p++ != '-' || !ParseNumber(p, last) || last < first)
            return false;
    }
    if (*p++ != '/' || !ParseNumber(p, total))
        return false;
    while (*p == ' ' || *p == '\r' || *p == '\n')
        ++p;
    return *p == '\0';
}

struct CurlEasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

} // namespace

size_t DownloadTransfer::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<DownloadTransfer*>(self);
    const size_t n = size * count;
    t->m_lastReceive = GetTickCount();
    t->m_received += n;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new answer (after an interim one or a redirect) starts afresh.
        const size_t sp = line.find(' ');
        t->m_status = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
        t->m_haveLength = false;
        t->m_length = 0;
        t->m_contentRange.clear();
        t->m_hasLocation = false;
        t->m_etag.clear();
        t->m_lastModified.clear();
        return n;
    }
    if (line.empty()) {
        if (t->m_status >= 100 && t->m_status < 200)
            return n;
        // curl follows a redirect itself; its body is none of ours.
        if (t->m_status >= 300 && t->m_status < 400 && t->m_hasLocation)
            return n;
        return t->Decide() ? n : 0;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return n;
    std::string name = line.substr(0, colon);
    size_t v = colon + 1;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
        ++v;
    const std::string value = line.substr(v);
    if (strcasecmp(name.c_str(), "Content-Length") == 0) {
        const char* p = value.c_str();
        uint64_t len;
        if (ParseNumber(p, len) && *p == '\0') {
            t->m_haveLength = true;
            t->m_length = len;
        }
    } else if (strcasecmp(name.c_str(), "Content-Range") == 0) {
        t->m_contentRange = value;
    } else if (strcasecmp(name.c_str(), "Location") == 0) {
        t->m_hasLocation = !value.empty();
    } else if (strcasecmp(name.c_str(), "ETag") == 0) {
        t->m_etag = TrimRight(value);
    } else if (strcasecmp(name.c_str(), "Last-Modified") == 0) {
        t->m_lastModified = TrimRight(value);
    }
    return n;
}

std::string DownloadTransfer::Validator() const
{
    // A weak tag may not stand in If-Range.
    if (!m_etag.empty() && m_etag.rfind("W/", 0) != 0)
        return m_etag;
    return m_lastModified;
}

bool DownloadTransfer::OpenTmp(uint64_t keep)
{
    m_tmp.Reset(::open(m_files.tmpPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (m_tmp.Get() < 0)
        return false;
    struct stat st;
    if (::fstat(m_tmp.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // What lies beyond the bytes being kept is dropped before writing goes on.
    if (static_cast<uint64_t>(st.st_size) != keep && ::ftruncate(m_tmp.Get(), static_cast<off_t>(keep)) != 0)
        return false;
    return ::lseek(m_tmp.Get(), static_cast<off_t>(keep), SEEK_SET) >= 0;
}

// A file of `total` bytes of which `kept` are in the ".tmp" already: within
// our length, and the rest within the free space of the ".tmp"'s disk.
DownloadTransfer::Outcome DownloadTransfer::Fits(uint64_t total, uint64_t kept)
{
    if (total > m_limits.maxBytes)
        return Outcome::TooLarge;
    uint64_t free = 0;
    const bool known = AskFreeSpace(m_freeSpace, m_files.tmpPath, free);
    m_needed = total - std::min(total, kept);
    m_available = known ? free : kRoomUnknown;
    return !known || m_needed <= free ? Outcome::Transferred : Outcome::NoRoom;
}

bool DownloadTransfer::WithinTime(uint32_t start, uint32_t now)
{
    if (TicksSince(start, now) >= m_limits.totalMs)
        return false;
    if (m_limits.minBytesPerSecond == 0 || TicksSince(m_windowStart, now) < m_limits.rateWindowMs)
        return true;
    const uint64_t least = uint64_t(m_limits.minBytesPerSecond) * m_limits.rateWindowMs / 1000;
    if (m_received - m_windowReceived < least)
        return false;
    m_windowStart = now;
    m_windowReceived = m_received;
    return true;
}

// The answer's headers are complete: false stops the transfer.
bool DownloadTransfer::Decide()
{
    m_decided = true;
    if (m_status == 200)
        return DecideWhole();
    if (m_status == 206)
        return DecidePartial();
    if (m_status == 416 && m_askedRange) {
        uint64_t first, last, total;
        if (ParseContentRange(m_contentRange, first, last, total) && first == UINT64_MAX && total == m_existing &&
            m_files.recorded.Continues(total, Validator())) {
            m_total = total;
            m_written = total;
            m_outcome = Outcome::AlreadyWhole;
        } else {
            m_outcome = Outcome::StartAgain;
        }
        return false;
    }
    m_outcome = Outcome::OtherStatus;
    return false;
}

// Status 200: the whole file comes, and is written afresh. A server that
// ignores the range sends this too, whatever the ".tmp" holds: its bytes are
// never joined to the partial's. The ".tmp" goes first (with the room it
// takes) before the file is weighed against the disk.
bool DownloadTransfer::DecideWhole()
{
    if (!m_haveLength) {
        m_outcome = Outcome::BadHeaders;
        return false;
    }
    m_total = m_length;
    if (m_total == 0) {
        m_outcome = Outcome::EmptyFile;
        return false;
    }
    if (m_existing > 0)
        DownloadOrigin::Drop(m_files.tmpPath, m_files.originPath);
    if (!StartBody(0))
        return false;
    m_inBody = true;
    return true;
}

// Status 206: the rest of the file from what the ".tmp" holds.
bool DownloadTransfer::DecidePartial()
{
    uint64_t first, last, total;
    const bool fits = ParseContentRange(m_contentRange, first, last, total) && first != UINT64_MAX &&
                      first == m_existing && last + 1 == total && total > m_existing &&
                      (!m_haveLength || m_length == total - first) && m_files.recorded.Continues(total, Validator());
    if (!fits) {
        m_outcome = m_askedRange ? Outcome::StartAgain : Outcome::OtherStatus;
        return false;
    }
    m_total = total;
    if (!StartBody(m_existing))
        return false;
    m_inBody = true;
    return true;
}

// Opens the ".tmp" for a file of m_total bytes, keeping its first `kept`.
bool DownloadTransfer::StartBody(uint64_t kept)
{
    if (const Outcome fits = Fits(m_total, kept); fits != Outcome::Transferred) {
        m_outcome = fits;
        return false;
    }
    if (kept == 0)
        ::unlink(m_files.originPath.c_str());
    if (!OpenTmp(kept)) {
        m_outcome = Outcome::OpenFailed;
        return false;
    }
    // A file started afresh is recorded before its first byte, so the next
    // run knows what the ".tmp" holds. Without the record it is fetched anew.
    if (kept == 0 && !DownloadOrigin{m_url, m_files.offer, m_total, Validator()}.Write(m_files.originPath))
        DebugTrace("download: %s cannot be written\n", m_files.originPath.c_str());
    m_written = kept;
    m_outcome = Outcome::Transferred;
    Report(m_written);
    return true;
}

size_t DownloadTransfer::OnBody(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<DownloadTransfer*>(self);
    t->m_lastReceive = GetTickCount();
    t->m_received += size * count;
    return t->Body(data, size * count);
}

size_t DownloadTransfer::Body(const char* data, size_t size)
{
    if (!m_decided)
        return size; // the body of an answer we passed over
    if (!m_inBody)
        return 0;
    size_t done = 0;
    while (done < size) {
        // A chunk that came after cancel is dropped.
        if (m_job->m_cancel)
            return 0;
        const size_t chunk = std::min(kChunk, size - done);
        // Never more than the file's length, whatever the server sends.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk, m_total - m_written));
        if (const int error = WriteAll(m_tmp.Get(), data + done, n); error != 0) {
            m_writeError = error;
            m_outcome = Outcome::WriteFailed;
            return 0;
        }
        done += chunk;
        m_written += n;
        Report(m_written);
        if (m_written == m_total) {
            m_inBody = false;
            return 0;
        }
    }
    return size;
}

void DownloadTransfer::SetOptions(CURL* c, const std::string& requestUrl, bool secure, char* errbuf,
                                  const std::string& range)
{
    curl_easy_setopt(c, CURLOPT_URL, requestUrl.c_str());
    // A secure download never follows a redirect to plain HTTP. The
    // certificate and the host name are checked, and the proxy settings of
    // the environment (http_proxy, https_proxy, no_proxy) are taken.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &DownloadTransfer::OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DownloadTransfer::OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    if (m_askedRange) {
        curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
        // The rest only of the file recorded; the whole file if it changed.
        if (!m_files.recorded.validator.empty()) {
            const std::string ifRange = "If-Range: " + m_files.recorded.validator;
            m_headers.reset(curl_slist_append(nullptr, ifRange.c_str()));
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, m_headers.get());
        }
    }
}

// Runs the transfer to its end; true when cancel, the receive time-out or
// the time limits stopped it.
bool DownloadTransfer::Perform(CURLM* multi)
{
    const uint32_t timeout = m_job->m_receiveTimeoutMs;
    const uint32_t start = GetTickCount();
    m_lastReceive = m_windowStart = start;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0)
            return false;
        const uint32_t now = GetTickCount();
        if (m_job->m_cancel || TicksSince(m_lastReceive, now) >= timeout || !WithinTime(start, now))
            return true;
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
}

DownloadTransfer::Outcome DownloadTransfer::Run(const std::string& requestUrl, bool secure, uint64_t existing,
                                                std::string& error)
{
    m_existing = existing;
    m_askedRange = existing > 0;
    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        error = "cannot start an internet session";
        return Outcome::NoAnswer;
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    CURL* c = easy.get();
    const std::string range = m_askedRange ? std::to_string(existing) + "-" : std::string();
    SetOptions(c, requestUrl, secure, errbuf, range);
    curl_multi_add_handle(multi.get(), c);

    const bool stoppedByUs = Perform(multi.get());
    CURLcode rc = CURLE_OK;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE)
            rc = msg->data.result;
    if (stoppedByUs)
        rc = m_job->m_cancel ? CURLE_ABORTED_BY_CALLBACK : CURLE_OPERATION_TIMEDOUT;
    curl_multi_remove_handle(multi.get(), c);
    m_tmp.Close();

    if (!m_decided) {
        if (rc == CURLE_OK && m_status == 0)
            rc = CURLE_GOT_NOTHING;
        if (m_status >= 300 && m_status < 400) {
            m_outcome = Outcome::OtherStatus; // redirected too often
        } else {
            error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
            m_outcome = Outcome::NoAnswer;
        }
    }
    return m_outcome;
}

int DownloadTransfer::Conclude(Outcome outcome, const std::string& error, const std::string& localPath, bool quiet)
{
    int result = 0;
    switch (outcome) {
    case Outcome::NoAnswer: m_job->ShowMessage(error.substr(0, kMaxErrorText), quiet); break;
    case Outcome::BadHeaders: break;
    case Outcome::OpenFailed:
        // A local fault, never the network's: the user learns which path.
        m_job->ShowMessage(kOpenFailedText, quiet);
        m_job->Refused(m_url, DownloadRefused{DownloadRefusal::Blocked, 0, 0, m_files.tmpPath});
        break;
    case Outcome::OtherStatus:
    case Outcome::StartAgain: result = 1; break;
    case Outcome::WriteFailed:
        // What came stays to be resumed. A full disk is said as such.
        if (m_writeError == ENOSPC || m_writeError == EDQUOT) {
            Fits(m_total, m_written);
            m_job->ShowMessage(kNoRoomText, quiet);
            m_job->Refused(m_url, DownloadRefused{DownloadRefusal::NoRoom, m_needed, m_available, {}});
        } else {
            m_job->ShowMessage(kOpenFailedText, quiet);
            m_job->Refused(m_url, DownloadRefused{DownloadRefusal::Blocked, 0, 0, m_files.tmpPath});
        }
        break;
    case Outcome::TooLarge:
        // Refused before a byte was written. What the ".tmp" holds of a file
        // we never take would only be refused again: it goes.
        DownloadOrigin::Drop(m_files.tmpPath, m_files.originPath);
        m_job->ShowMessage(kTooLargeText, quiet);
        m_job->Refused(m_url, DownloadRefused{DownloadRefusal::TooLarge, 0, 0, {}});
        result = 1;
        break;
    case Outcome::NoRoom:
        // What the ".tmp" holds is already on the disk: it stays, to be
        // resumed once there is room for the rest.
        m_job->ShowMessage(kNoRoomText, quiet);
        m_job->Refused(m_url, DownloadRefused{DownloadRefusal::NoRoom, m_needed, m_available, {}});
        result = 1;
        break;
    case Outcome::AlreadyWhole: m_job->Report(m_url, 100); [[fallthrough]];
    case Outcome::Transferred:
        if (m_written == m_total) {
            if (std::rename(m_files.tmpPath.c_str(), localPath.c_str()) == 0) {
                // The owner may hand the file back for a later run (ReturnToPartial).
                if (DownloadOrigin whole; DownloadOrigin::Read(m_files.originPath, whole))
                    m_job->SetWhole(localPath, whole);
                ::unlink(m_files.originPath.c_str());
            } else {
                DebugTrace("download: rename to %s failed (%d)\n", localPath.c_str(), errno);
                m_job->Refused(m_url, DownloadRefused{DownloadRefusal::Blocked, 0, 0, localPath});
            }
        }
        m_job->Report(m_url, kDownloadEnded);
        result = 1;
        break;
    case Outcome::EmptyFile:
        // Nothing to keep: the job fails without a file.
        m_job->Report(m_url, kDownloadEnded);
        result = 1;
        break;
    }
    return result;
}
