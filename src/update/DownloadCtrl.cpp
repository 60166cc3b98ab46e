#include "DownloadCtrl.h"

#include "DebugTrace.h"
#include "DownloadOrigin.h"
#include "DownloadTransfer.h"
#include "PercentEncoding.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kBlockedText = "This path is in the way of the download and cannot be cleared: ";
constexpr const char* kHttpsScheme = "https:";
constexpr uint16_t kHttpPort = 80;
constexpr uint16_t kHttpsPort = 443;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A file the job may go on writing: a plain file (no link) whose mode lets
// its owner write and that we may write. The mode counts even where our
// rights would pass over it, as root's do.
bool IsWritableFile(const std::string& path, const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) && ::access(path.c_str(), W_OK) == 0;
}

// Removes whatever stands at `path` (a folder with all it holds, a link
// itself, never what it points to) unless keepWritable and it is a file the
// job may go on writing. False when something is still in the way.
bool ClearWay(const std::string& path, bool keepWritable)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (keepWritable && IsWritableFile(path, st))
        return true;
    std::error_code ec;
    if (S_ISDIR(st.st_mode))
        std::filesystem::remove_all(path, ec);
    else
        ::unlink(path.c_str());
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool HostIsPlain(const std::string& host)
{
    if (host.empty())
        return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_'))
            return false;
    return true;
}

// The object as a request target: bytes that may not stand in a URL are
// percent-encoded, everything else (an encoding already there too) is kept.
std::string EncodeObject(const std::string& object)
{
    return PercentEncode(object, [](size_t, unsigned char c) {
        return c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}#", c) != nullptr;
    });
}

} // namespace

CDownloadCtrl::CDownloadCtrl() = default;

CDownloadCtrl::~CDownloadCtrl()
{
    m_notify = nullptr;
    m_cancel = 1;
    std::thread worker;
    {
        std::lock_guard lock(m_mutex);
        worker.swap(m_worker);
    }
    if (worker.joinable())
        worker.join();
}

int CDownloadCtrl::StartDownload(const std::string& url, const std::string& localPath, bool quiet)
{
    std::lock_guard lock(m_mutex);
    // Two workers on one ".tmp" would corrupt it.
    if (m_running)
        return 0;
    if (m_worker.joinable())
        m_worker.join();
    m_url = url;
    m_localPath = localPath;
    m_quiet = quiet;
    m_cancel = 0;
    m_running = true;
    m_worker = std::thread([this] {
        DownloadThreadProc(this);
        m_running = false;
    });
    return 1;
}

void CDownloadCtrl::WaitForEnd()
{
    std::thread worker;
    {
        std::lock_guard lock(m_mutex);
        if (!m_worker.joinable() || m_worker.get_id() == std::this_thread::get_id())
            return;
        worker.swap(m_worker);
    }
    worker.join();
}

void CDownloadCtrl::SetLimits(const Limits& limits)
{
    std::lock_guard lock(m_messageMutex);
    m_limits = limits;
}

void CDownloadCtrl::SetFreeSpaceQuery(FreeSpaceQuery query)
{
    std::lock_guard lock(m_messageMutex);
    m_freeSpace = std::move(query);
}

void CDownloadCtrl::SetOffer(const std::string& offer)
{
    std::lock_guard lock(m_messageMutex);
    m_offer = offer;
}

void CDownloadCtrl::SetMessageBox(std::function<void(const std::string&)> show)
{
    std::lock_guard lock(m_messageMutex);
    m_messageBox = std::move(show);
}

void CDownloadCtrl::SetWhole(const std::string& localPath, const DownloadOrigin& origin)
{
    std::lock_guard lock(m_messageMutex);
    m_wholePath = localPath;
    m_wholeOrigin = origin;
}

bool CDownloadCtrl::ReturnToPartial(const std::string& localPath)
{
    DownloadOrigin origin;
    {
        std::lock_guard lock(m_messageMutex);
        if (m_wholePath.empty() || m_wholePath != localPath)
            return false;
        origin = m_wholeOrigin;
        m_wholePath.clear();
    }
    const std::string tmpPath = localPath + kPartialSuffix;
    const std::string originPath = localPath + kOriginSuffix;
    struct stat st;
    if (::lstat(localPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) == origin.length && std::rename(localPath.c_str(), tmpPath.c_str()) == 0 &&
        origin.Write(originPath))
        return true;
    DownloadOrigin::Drop(tmpPath, originPath);
    return false;
}

bool CDownloadCtrl::ClearPaths(const std::string& localPath, std::string& blocked)
{
    blocked.clear();
    const std::string tmpPath = localPath + kPartialSuffix;
    const std::string originPath = localPath + kOriginSuffix;
    for (const auto& [path, keepWritable] :
         {std::pair{&localPath, false}, std::pair{&tmpPath, true}, std::pair{&originPath, true}}) {
        if (!ClearWay(*path, keepWritable)) {
            blocked = *path;
            return false;
        }
    }
    return true;
}

unsigned int CDownloadCtrl::DownloadThreadProc(CDownloadCtrl* job)
{
    if (job->m_url.empty() || job->m_localPath.empty()) {
        // Nothing to fetch; the button that asked for it still comes back.
        job->JobEnded();
        return 0;
    }
    return static_cast<unsigned int>(DownloadFile(job, job->m_url, job->m_localPath, job->m_quiet));
}

CDownloadCtrl::UrlParts CDownloadCtrl::SplitUrl(const std::string& url)
{
    UrlParts parts;
    parts.secure = strncasecmp(url.c_str(), kHttpsScheme, std::strlen(kHttpsScheme)) == 0;
    if (parts.secure)
        parts.port = kHttpsPort;
    const size_t scheme = url.find("//");
    const std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 2);
    const size_t slash = rest.find('/');
    // Only a ':' before the path separates a port; one in the path is the path's.
    const size_t colon = rest.find(':');
    if (colon != std::string::npos && colon < slash) {
        parts.host = rest.substr(0, colon);
        const std::string port =
            rest.substr(colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1);
        parts.port = static_cast<uint16_t>(std::strtoul(port.c_str(), nullptr, 10) & 0xFFFF);
    } else if (slash != std::string::npos) {
        parts.host = rest.substr(0, slash);
    }
    parts.object = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    return parts;
}

void CDownloadCtrl::Report(const std::string& url, unsigned int percent)
{
    if (CDownloadCtrlNotify* n = m_notify)
        n->OnDownloadProgress(url, percent);
}

void CDownloadCtrl::Refused(const std::string& url, const DownloadRefused& refused)
{
    if (CDownloadCtrlNotify* n = m_notify)
        n->OnDownloadRefused(url, refused);
}

void CDownloadCtrl::JobEnded()
{
    if (CDownloadCtrlNotify* n = m_notify)
        n->OnDownloadJobEnded();
}

void CDownloadCtrl::ShowMessage(const std::string& text, bool quiet)
{
    DebugTrace("download: %s\n", text.c_str());
    if (quiet)
        return;
    std::function<void(const std::string&)> show;
    {
        std::lock_guard lock(m_messageMutex);
        show = m_messageBox;
    }
    if (show)
        show(text);
}

namespace {

// The address asked for: the scheme, the host, the port (the scheme's when
// none is given) and the object, encoded.
std::string RequestUrl(const CDownloadCtrl::UrlParts& parts)
{
    const uint16_t port = parts.port ? parts.port : (parts.secure ? kHttpsPort : kHttpPort);
    return (parts.secure ? "https://" : "http://") + parts.host + ":" + std::to_string(port) + "/" +
           EncodeObject(parts.object);
}

} // namespace

int CDownloadCtrl::DownloadFile(CDownloadCtrl* job, const std::string& url, const std::string& localPath, bool quiet)
{
    GlobalInit();
    job->SetWhole({}, {});
    const std::string tmpPath = localPath + kPartialSuffix;
    const std::string originPath = localPath + kOriginSuffix;

    // What cannot be cleared is named: every later start would fail on it the same way.
    std::string blocked;
    ClearPaths(localPath, blocked);
    const UrlParts parts = SplitUrl(url);
    int result = 0;
    if (!blocked.empty()) {
        job->ShowMessage(kBlockedText + blocked, quiet);
        job->Refused(url, DownloadRefused{DownloadRefusal::Blocked, 0, 0, blocked});
    } else if (!HostIsPlain(parts.host)) {
        job->ShowMessage("The server name is not valid", quiet);
    } else {
        const std::string requestUrl = RequestUrl(parts);
        using Outcome = DownloadTransfer::Outcome;
        for (int attempt = 0; attempt < 2; ++attempt) {
            CDownloadCtrl::Limits limits;
            FreeSpaceQuery freeSpace;
            std::string offer;
            {
                std::lock_guard lock(job->m_messageMutex);
                limits = job->m_limits;
                freeSpace = job->m_freeSpace;
                offer = job->m_offer;
            }
            DownloadOrigin recorded;
            const uint64_t existing = DownloadOrigin::Resumable(tmpPath, originPath, url, offer, recorded);
            const DownloadTransfer::Files files{tmpPath, originPath, offer, recorded};
            DownloadTransfer transfer(job, url, files, limits, freeSpace);
            std::string error;
            const Outcome outcome = transfer.Run(requestUrl, parts.secure, existing, error);
            if (outcome == Outcome::StartAgain && attempt == 0) {
                DownloadOrigin::Drop(tmpPath, originPath);
                continue;
            }
            result = transfer.Conclude(outcome, error, localPath, quiet);
            break;
        }
    }
    job->JobEnded();
    return result;
}
