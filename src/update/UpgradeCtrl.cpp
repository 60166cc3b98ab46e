#include "UpgradeCtrl.h"

#include "ChildProcess.h"
#include "CodePage.h"
#include "ColorStatic.h"
#include "DebugTrace.h"
#include "DiskSpace.h"
#include "MessageBoxService.h"
#include "Paths.h"
#include "ProductStrings.h"
#include "SharedHelpers.h"
#include "UiThread.h"
#include "ZipArchive.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kButtonNormal = 0;
// The download fills the bar to 80 %, the unpacking the rest.
constexpr unsigned int kDownloadShare = 80;
constexpr int kUnpackShare = 20;
constexpr int kStageDownload = 0;
constexpr int kStageUnpack = 1;

constexpr const wchar_t* kRestartText = L"The package of upgrade already completely downloaded. \nRestart software to "
                                        L"upgrade.Do you want to restart?";
constexpr const wchar_t* kRestartCaption = L"Teskaro_Brelk program";

// Status keys.
constexpr const wchar_t* kKeyNone = L"NULL";
constexpr const wchar_t* kKeyDisconnected = L"DISCONNECT_SERVER";
constexpr const wchar_t* kKeyNewest = L"NEWESTVERSION";
constexpr const wchar_t* kKeyDownloadFailed = L"DOWNLOAD_FAILED";
constexpr const wchar_t* kKeyPackageDamaged = L"PACKAGE_DAMAGED";
constexpr const wchar_t* kKeyStartFailed = L"UPDATE_START_FAILED";
constexpr const wchar_t* kKeyReplyRefused = L"SERVER_REPLY_REFUSED";
constexpr const wchar_t* kKeyTooLarge = L"DOWNLOAD_TOO_LARGE";
constexpr const wchar_t* kKeyNoRoom = L"DISK_FULL";
constexpr const wchar_t* kKeyNoRoomUntold = L"DISK_FULL_NO_FIGURES";
constexpr const wchar_t* kKeyBlocked = L"UPDATE_PATH_BLOCKED";
constexpr const wchar_t* kKeyNotWritable = L"UPDATE_FOLDER_NOT_WRITABLE";

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * 1024;

std::unique_ptr<CUpgradeCtrl>& TheController()
{
    static std::unique_ptr<CUpgradeCtrl> controller;
    return controller;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// A number of bytes as the user reads it, in whole KB below a MB, else in
// whole MB: rounded up for what is needed, down for what is free, so that
// the one never looks smaller than it is nor the other larger.
std::wstring SizeText(uint64_t bytes, bool roundUp)
{
    const uint64_t unit = bytes < kMiB ? kKiB : kMiB;
    const uint64_t count = bytes / unit + (roundUp && bytes % unit ? 1 : 0);
    return std::to_wstring(count) + (unit == kKiB ? L" KB" : L" MB");
}

std::vector<std::wstring> RoomTexts(uint64_t needed, uint64_t available)
{
    return {SizeText(needed, true), SizeText(available, false)};
}

} // namespace

CUpgradeCtrl& CUpgradeCtrl::Instance()
{
    std::unique_ptr<CUpgradeCtrl>& controller = TheController();
    if (!controller)
        controller.reset(new CUpgradeCtrl());
    return *controller;
}

void CUpgradeCtrl::Shutdown()
{
    std::unique_ptr<CUpgradeCtrl> controller = std::move(TheController());
    if (!controller)
        return;
    controller->m_page = nullptr;
    controller->m_navigation = nullptr;
    // The worker may be asking the UI thread something right now: the events
    // go on while it ends.
    CDownloadCtrl& download = controller->m_download;
    download.Cancel();
    PumpUntil([&] { return !download.IsRunning(); });
    download.WaitForEnd();
    controller->m_net->Shutdown();
}

CUpgradeCtrl::CUpgradeCtrl() : m_net(std::make_unique<CNetCtrl>())
{
    m_net->CreateHidden();
    m_net->SetNotify(this);
    m_download.SetNotify(this);
    m_settings.path = GetDataFolder() + L"Setup.ini";
}

CUpgradeCtrl::~CUpgradeCtrl()
{
    m_download.SetNotify(nullptr);
    m_download.Cancel();
}

std::string CUpgradeCtrl::UpgradeFolder() { return WideToUtf8(GetUpgradeFolder()); }
std::string CUpgradeCtrl::ArchivePath() { return UpgradeFolder() + kArchiveName; }
std::string CUpgradeCtrl::ProgramPath() { return UpgradeFolder() + kProgramName; }

bool CUpgradeCtrl::IsWorkingName(const std::wstring& entryName)
{
    const std::wstring top = entryName.substr(0, entryName.find(L'/'));
    const std::string archive = kArchiveName;
    for (const std::string& name :
         {archive, archive + CDownloadCtrl::kPartialSuffix, archive + CDownloadCtrl::kOriginSuffix})
        if (top == Utf8ToWide(name))
            return true;
    return false;
}

int CUpgradeCtrl::Start()
{
    // One road at a time: a download or a connection under way goes on and
    // gives the controls back itself.
    if (IsBusy())
        return 0;
    m_toolName.clear();
    m_lastVersion.clear();
    m_releaseDate.clear();
    m_downloadPath.clear();

    bool launch = false;
    if (PathExists(WideToUtf8(GetExeFolderA()) + "Setup.ini")) {
        if (m_settings.ReadInt(L"Config", L"IsUpdate") != 0) {
            if (IsExecutableFile(ProgramPath()))
                launch = true;
            else
                m_settings.WriteIsUpdate(0);
        } else {
            CleanUp();
        }
        if (m_settings.ReadInt(L"Config", L"TestSoftUpdate") != 0)
            g_productStrings[kSoftwareVersionIndex] = kTestSoftVersion;
    } else {
        CleanUp();
    }

    if (launch) {
        if (LaunchUpdateProgram()) {
            PostQuitMessage(0);
            return 1;
        }
        // The next press takes the whole road again.
        m_settings.WriteIsUpdate(0);
        ShowFailure(kKeyStartFailed);
        return 0;
    }
    // Nothing is asked of the network for a release that could not be saved.
    if (!UpgradeFolderReady())
        return 0;
    if (!m_net->StartConnect())
        OnConnectState(false);
    return 0;
}

bool CUpgradeCtrl::UpgradeFolderReady()
{
    std::string folder = UpgradeFolder();
    folder.pop_back(); // the trailing '/'
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
        // It could not be made: the data folder takes no new folder.
        ShowFailure(kKeyNotWritable, {Utf8ToWide(GetDataFolderPath())});
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        // A file of the user's, or a link that could not be removed, stands in its place.
        ShowFailure(kKeyBlocked, {Utf8ToWide(folder)});
        return false;
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        ShowFailure(kKeyNotWritable, {Utf8ToWide(folder)});
        return false;
    }
    // The download clears its paths again when it starts; what cannot be
    // cleared is said now, while nothing has been asked.
    std::string blocked;
    if (!CDownloadCtrl::ClearPaths(ArchivePath(), blocked)) {
        ShowFailure(kKeyBlocked, {Utf8ToWide(blocked)});
        return false;
    }
    return true;
}

bool CUpgradeCtrl::IsBusy() const { return m_download.IsRunning() || m_net->IsBusy(); }

void CUpgradeCtrl::CleanUp()
{
    ::unlink(ProgramPath().c_str());
    if (!PathExists(ArchivePath() + ".tmp")) {
        std::string folder = UpgradeFolder();
        folder.pop_back(); // the trailing '/'
        DeleteFolderRecursive(Utf8ToWide(folder));
    }
}

void CUpgradeCtrl::OnConnectState(bool connected)
{
    if (connected) {
        m_net->SendVersionQuery();
        ShowStatus(kKeyNone, kStatusBlue);
    } else {
        ShowStatus(kKeyDisconnected, kStatusRed);
        GiveUpgradeButtonBack();
    }
    GiveNavigationBack();
}

void CUpgradeCtrl::OnReplyRefused() { ShowFailure(kKeyReplyRefused); }

void CUpgradeCtrl::OnVersionInfo(const tag_SoftVersionInfo* info)
{
    if (info) {
        m_toolName = info->toolName;
        m_lastVersion = info->lastVersion;
        m_releaseDate = info->releaseDate;
        m_downloadPath = info->downloadPath;
    }
    // Nothing to fetch without a version and a place to fetch it from.
    const bool offered = info && !m_lastVersion.empty() && !m_downloadPath.empty() &&
                         m_lastVersion != g_productStrings[kSoftwareVersionIndex];
    if (!offered) {
        GiveNavigationBack();
        ShowStatus(kKeyNewest, kStatusBlue);
        GiveUpgradeButtonBack();
        return;
    }
    ::unlink(ArchivePath().c_str());
    m_downloadEnded = false;
    {
        std::lock_guard lock(m_refusedMutex);
        m_refused = DownloadRefused{};
    }
    // A partial kept from another release is not resumed for this one.
    m_download.SetOffer(m_lastVersion);
    if (!m_download.StartDownload(m_downloadPath, ArchivePath(), true))
        ShowFailure(kKeyDownloadFailed);
}

void CUpgradeCtrl::OnDownloadProgress(const std::string& url, unsigned int percent)
{
    ReportProgress(kStageDownload, static_cast<int>(percent * kDownloadShare / 100));
    if (percent != kDownloadEnded || url != m_downloadPath)
        return;
    m_downloadEnded = true;
    FinishDownload();
}

void CUpgradeCtrl::OnDownloadJobEnded()
{
    // A job that never reached its end report failed on the way; a refused
    // file is no network fault, and the user learns what keeps it out.
    if (m_downloadEnded.exchange(true))
        return;
    ShowDownloadFailure();
}

void CUpgradeCtrl::OnDownloadRefused(const std::string& url, const DownloadRefused& refused)
{
    if (url != m_downloadPath)
        return;
    std::lock_guard lock(m_refusedMutex);
    m_refused = refused;
}

void CUpgradeCtrl::ShowDownloadFailure()
{
    DownloadRefused refused;
    {
        std::lock_guard lock(m_refusedMutex);
        refused = m_refused;
    }
    switch (refused.reason) {
    case DownloadRefusal::TooLarge: ShowFailure(kKeyTooLarge); break;
    case DownloadRefusal::NoRoom: ShowNoRoom(refused.needed, refused.available); break;
    case DownloadRefusal::Blocked: ShowFailure(kKeyBlocked, {Utf8ToWide(refused.path)}); break;
    case DownloadRefusal::None: ShowFailure(kKeyDownloadFailed); break;
    }
}

void CUpgradeCtrl::ShowNoRoom(uint64_t needed, uint64_t available)
{
    // Figures that do not show the lack (the free space unknown, or seemingly
    // enough: the disk's own overhead per file, another program's files come
    // and gone) would only puzzle: the sentence then goes without them.
    if (available != kRoomUnknown && needed > available)
        ShowFailure(kKeyNoRoom, RoomTexts(needed, available));
    else
        ShowFailure(kKeyNoRoomUntold);
}

void CUpgradeCtrl::FinishDownload()
{
    // A transfer that ended short leaves its ".tmp" to be resumed, and no archive.
    if (!PathExists(ArchivePath())) {
        ShowDownloadFailure();
        return;
    }
    const Unpacked unpacked = UnpackArchive();
    if (unpacked.result == Unpacked::Result::NoRoom) {
        // A full disk is no fault of the package: the next press with room
        // unpacks it without fetching it again, and needs the room for what
        // it unpacks to.
        KeepOnlyThePackage();
        uint64_t free = 0;
        ShowNoRoom(unpacked.needed,
                   AskFreeSpace(m_unpackLimits.freeSpace, UpgradeFolder(), free) ? free : kRoomUnknown);
        return;
    }
    ::unlink(ArchivePath().c_str());
    if (unpacked.result != Unpacked::Result::Whole) {
        // Nothing of a broken package stays to be started later.
        std::string folder = UpgradeFolder();
        folder.pop_back();
        DeleteFolderRecursive(Utf8ToWide(folder));
        ShowFailure(kKeyPackageDamaged);
        return;
    }
    m_settings.WriteIsUpdate(1);
    const int answer = MessageBox(nullptr, kRestartText, kRestartCaption, MB_YESNO | MB_TOPMOST);
    if (answer == IDYES) {
        if (!LaunchUpdateProgram()) {
            m_settings.WriteIsUpdate(0);
            ShowFailure(kKeyStartFailed);
            return;
        }
        ::PostMessage(m_net->GetSafeHwnd(), WM_CLOSE);
    }
    // On No the update waits: the next press of the button starts it.
    GiveUpgradeButtonBack();
    GiveNavigationBack();
}

CUpgradeCtrl::Unpacked CUpgradeCtrl::UnpackArchive()
{
    using Result = Unpacked::Result;
    const std::string folder = UpgradeFolder();
    ZipArchivePtr archive = ZipArchiveOpen(ArchivePath(), folder);
    if (!archive)
        return {};
    ZipEntryInfo info;
    if (ZipArchiveGetEntry(archive.get(), info, -1) != kZipOk)
        return {};
    const int count = info.index;
    // Before anything is written: every name once (as cleaned, which is the
    // name the extraction writes: a second entry of a name would replace the
    // first), none of our own working files, and the sizes the entries
    // announce within the bounds and then within the free space. The
    // extraction counts the bytes again as they come. A folder entry that
    // names the root itself creates nothing and is passed over.
    const ZipUnpackRoom room = ZipArchiveSetLimits(archive.get(), m_unpackLimits);
    std::set<std::wstring> names;
    uint64_t announced = 0;
    for (int i = 0; i < count; ++i) {
        if (ZipArchiveGetEntry(archive.get(), info, i) != kZipOk)
            return {};
        if (info.folder && info.name.empty())
            continue;
        if (info.name.empty() || IsWorkingName(info.name) || !names.insert(info.name).second)
            return {};
        announced += static_cast<uint64_t>(std::max(0L, info.unpackedSize));
        if (announced > room.sizeLeft)
            return {};
    }
    if (announced > room.diskFree)
        return {Result::NoRoom, announced};
    std::vector<std::string> executables;
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        ReportProgress(kStageUnpack, static_cast<int>(kDownloadShare) + (i + 1) * kUnpackShare / count);
        if (ZipArchiveGetEntry(archive.get(), info, i) != kZipOk)
            return {};
        // The disk filled up on the way (another program wrote meanwhile,
        // or the files took more than their bytes).
        const uint32_t rc = ZipArchiveExtractEntry(archive.get(), info.name, i);
        if (rc == kZipErrNoRoom)
            return {Result::NoRoom, announced};
        if (rc != kZipOk)
            return {};
        if (info.folder)
            continue;
        const std::string path = folder + WideToUtf8(info.name);
        files.push_back(path);
        if (IsExecutableFile(path))
            executables.push_back(path);
    }
    // The update program is the package's one executable file, or its only file.
    std::string program;
    if (executables.size() == 1)
        program = executables.front();
    else if (executables.empty() && files.size() == 1)
        program = files.front();
    else
        return {};
    if (program != ProgramPath() && std::rename(program.c_str(), ProgramPath().c_str()) != 0)
        return {};
    struct stat st;
    if (::stat(ProgramPath().c_str(), &st) != 0 ||
        ::chmod(ProgramPath().c_str(), (st.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH) != 0)
        return {};
    return {Result::Whole, 0};
}

void CUpgradeCtrl::KeepOnlyThePackage()
{
    const fs::path folder = UpgradeFolder();
    std::error_code ec;
    std::vector<fs::path> unpacked;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename() != kArchiveName)
            unpacked.push_back(entry.path());
    // A link among them goes itself; what it points to stays.
    for (const fs::path& path : unpacked)
        fs::remove_all(path, ec);
    if (!m_download.ReturnToPartial(ArchivePath()))
        ::unlink(ArchivePath().c_str());
}

bool CUpgradeCtrl::LaunchUpdateProgram()
{
    std::string folder = UpgradeFolder();
    std::unique_ptr<ChildProcess> child = ChildProcess::Start(ProgramPath(), {}, folder);
    if (!child) {
        DebugTrace("update: %s could not be started\n", ProgramPath().c_str());
        return false;
    }
    // A program that fails at once (a script whose interpreter is missing)
    // has not started the update; one that still runs, or ended well, has.
    PumpUntil([&] { return !child->IsRunning(); }, kLaunchCheckMs);
    if (child->IsRunning())
        return true;
    const int status = child->ExitStatus();
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok)
        DebugTrace("update: %s ended at once (status %d)\n", ProgramPath().c_str(), status);
    return ok;
}

void CUpgradeCtrl::ShowStatus(const wchar_t* key, COLORREF color, const std::vector<std::wstring>& values)
{
    if (IUpgradePage* page = m_page) {
        page->SetUpgradeStatusColor(color);
        page->SetUpgradeButtonText(key, values);
    }
}

void CUpgradeCtrl::ShowFailure(const wchar_t* key, const std::vector<std::wstring>& values)
{
    ShowStatus(key, kStatusRed, values);
    GiveUpgradeButtonBack();
    GiveNavigationBack();
}

void CUpgradeCtrl::GiveUpgradeButtonBack()
{
    if (IUpgradePage* page = m_page)
        page->SetUpgradeButtonState(kButtonNormal, true);
}

void CUpgradeCtrl::GiveNavigationBack()
{
    if (INavigationLock* navigation = m_navigation)
        navigation->UnlockNavigation();
}

void CUpgradeCtrl::ReportProgress(int stage, int percent)
{
    if (IUpgradePage* page = m_page)
        page->OnUpgradeProgress(stage, percent);
}
