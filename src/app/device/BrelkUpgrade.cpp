#include "BrelkUpgrade.h"

#include "AbortFlag.h"
#include "AppFlags.h"
#include "BrelkCommands.h"
#include "BrelkLoader.h"
#include "BrelkUpgradeDlg.h"
#include "Catalog.h"
#include "CatalogFile.h"
#include "Clock.h"
#include "CodePage.h"
#include "DebugTrace.h"
#include "Language.h"
#include "MessageBoxService.h"
#include "Paths.h"
#include "ProductStrings.h"
#include "ScopeGuard.h"
#include "SearchUsbPort.h"
#include "TextLog.h"
#include "UiThread.h"
#include "WireFormat.h"
#include "Wnd.h"

#include <atomic>
#include <thread>

namespace {

// Waits, in milliseconds: the progress window's before it shows, and the
// one that lets the user read that the upgrade is done.
constexpr uint32_t kWindowDelayMs = 200;
constexpr uint32_t kFinishedPauseMs = 500;

// Far beyond any Brelk's flash; a bigger member is no firmware of ours.
constexpr size_t kMaxImageSize = 1u << 20;

constexpr wchar_t kCloseRefusedKey[] = L"BRELK_UPGRADE_CLOSE_REFUSED";

std::wstring Text(const wchar_t* key) { return GetLanguageManager().GetText(key); }

// The Brelk left the bus: seen removed, its node gone, or its line hung up.
bool BrelkPulled() { return BrelkUnplugged() || BrelkLineHungUp(); }

// A Brelk is in the device map, looked up anew: it may come back under
// another node. While none is, the port last known stays the one the window
// looks for.
bool BrelkListed()
{
    CSearchUsbPort& search = GetSearchUsbPort();
    if (search.SearchPorts() == 0)
        return false;
    g_nBrelkPort = search.Ports().front();
    return true;
}

// A Brelk that restarts of itself (a reset in its loader), or that a hub drops
// for a moment, is back on the bus within the time a restart into its loader
// is given; one away longer was unplugged.
constexpr uint32_t kBackFromResetMs = BRELK_LOADER_RESTART_MS;

} // namespace

CBrelkUpgrade::CBrelkUpgrade(Wnd& owner) : m_owner(owner), m_catalogPath(JoinPath(GetProgramFolder(), "catalog.data"))
{
}

CBrelkUpgrade::~CBrelkUpgrade()
{
    if (m_pWindow)
        m_pWindow->DestroyWindow();
}

void CBrelkUpgrade::ShowMessage(const std::wstring& text) const
{
    // From the worker too: the box is shown by the UI thread, the worker waits.
    MessageBox(&m_owner, text, Text(L"APP_TITLE"), MB_OK);
}

void CBrelkUpgrade::RefuseClose() const { ShowMessage(Text(kCloseRefusedKey)); }

void CBrelkUpgrade::BeginFailure()
{
    // A progress bar standing beside the failure would say it still runs.
    if (m_pWindow)
        m_pWindow->ShowWindow(SW_HIDE);
    // Failed, whatever the cause turns out to be: nothing shows an upgrade
    // running while it is found.
    m_failure = UpgradeFailure::Brelk;
}

void CBrelkUpgrade::Fail(const std::wstring& text)
{
    BeginFailure();
    ConcludeFailure(StayedAway(), text);
}

void CBrelkUpgrade::FailToReopen()
{
    BeginFailure();
    // Its restart's time was given: still out of the device map, it was pulled.
    if (!BrelkListed()) {
        ConcludeFailure(true, {});
        return;
    }
    // There, but its port does not open: "not connected" would send the user
    // looking for a cable. The port named lets them find what holds it.
    const std::string port = ComPortDescription(g_nBrelkPort);
    DebugTrace("Brelk upgrade: the port %s did not open after the restart\n", port.c_str());
    ConcludeFailure(false, FillText(Text(L"BRELK_PORT_NOT_OPENED"), {Utf8ToWide(port)}));
}

void CBrelkUpgrade::ConcludeFailure(bool away, const std::wstring& text)
{
    // Counted however it failed: a Brelk that drops off the bus for longer
    // at every upgrade must not be upgraded over and over either.
    ++m_nFailuresInARow;
    const UpgradeFailure failure = away ? UpgradeFailure::Unplugged : UpgradeFailure::Brelk;
    if (KeepsFailing())
        SayFailure(failure, Text(L"BRELK_UPGRADE_KEEPS_FAILING"));
    else if (away)
        SayFailure(failure, Text(L"BRELK_UNPLUGGED_UPGRADE"));
    else
        SayFailure(failure, text);
}

void CBrelkUpgrade::SayFailure(UpgradeFailure failure, const std::wstring& text)
{
    m_failure = failure;
    if (m_onFailure)
        RunOnUiThread([&] { m_onFailure(failure); });
    DebugTrace("upgrade failure said: %s\n", WideToUtf8(text).c_str());
    ShowMessage(text);
}

bool CBrelkUpgrade::StayedAway() const
{
    if (!BrelkPulled() && BrelkListed())
        return false;
    // It left, or is leaving (its line hangs up before its node goes): back
    // within a restart's time, it reset and was not unplugged.
    bool seenGone = !BrelkListed();
    const uint32_t start = GetTickCount();
    while (TicksSince(start, GetTickCount()) < kBackFromResetMs) {
        Sleep(BRELK_REOPEN_PAUSE_MS);
        const bool listed = BrelkListed();
        if (listed && seenGone)
            return false;
        seenGone = seenGone || !listed;
    }
    return !BrelkListed();
}

void CBrelkUpgrade::SetProgress(const std::wstring& text) const
{
    if (!m_pWindow)
        return;
    m_pWindow->SetStatusText(text);
    DebugTrace("upgrade progress: %s\n", WideToUtf8(text).c_str());
}

void CBrelkUpgrade::FreeImage()
{
    m_image.clear();
    m_image.shrink_to_fit();
}

bool CBrelkUpgrade::ReadCatalogFile(const std::wstring& name)
{
    // Why it can't is traced; the user is told what it means (UpgradeBrelk).
    auto refuse = [&](const char* why) {
        DebugTrace("Brelk upgrade: %s: %s\n", WideToUtf8(name).c_str(), why);
        CTextLog::Instance().Write("ReadFile2 failed: %s", why);
        return false;
    };
    std::string narrow;
    size_t lost = 0;
    if (!WideToCodePage(kCodePageUtf8, name, narrow, &lost) || lost)
        return refuse("the name cannot be converted");
    CTextLog::Instance().Write("ReadFile2:%s", narrow.c_str());
    std::unique_ptr<CCatalogFile> member = CCatalogFile::Create(m_catalogPath, "/vornix/composesource/" + narrow);
    if (!member || member->Open() != CATALOG_OK)
        return refuse("no such member in the catalog");
    const size_t size = member->Remaining();
    if (size > kMaxImageSize)
        return refuse("larger than any Brelk image");
    m_image.assign(size, 0);
    if (member->Read(size, m_image.data()) != size) {
        FreeImage();
        return refuse("the member cannot be read");
    }
    return true;
}

int CBrelkUpgrade::UpgradeBrelk()
{
    if (m_bRunning)
        return 0;
    m_bRunning = true;
    m_failure = UpgradeFailure::None;
    m_owner.EnableWindow(false);
    // Every way out gives the main window back and lets the image go.
    ScopeGuard restore([this] {
        FreeImage();
        m_owner.EnableWindow(true);
        m_bRunning = false;
    });
    if (!ReadCatalogFile(L"brelk.bin") || m_image.empty()) {
        // An image without a block would leave the Brelk erased: it is not
        // touched. Plugging it in again would only repeat this: the program's
        // own file is what is wrong.
        SayFailure(UpgradeFailure::ImageMissing, Text(L"BRELK_FIRMWARE_MISSING"));
        return 0;
    }
    if (!g_bSerialOpen)
        SerialOpen(FindDeviceComPort());

    m_pWindow = std::make_unique<CBrelkUpgradeDlg>();
    m_pWindow->SetCloseRefusal([this] { RefuseClose(); });
    m_pWindow->CreateOver(&m_owner);
    ScopeGuard closeWindow([this] {
        m_pWindow->DestroyWindow();
        m_pWindow.reset();
    });

    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = Transfer();
        done = true;
    });
    PumpUntil([&] { return done.load(); });
    worker.join();
    if (result == 1)
        m_nFailuresInARow = 0;
    return result;
}

int CBrelkUpgrade::Transfer()
{
    // The loader's replies are waited for in one poll on the port and the stop.
    const WakeEvent* stop = StopToWatch();
    Sleep(kWindowDelayMs);
    m_pWindow->ShowWindow(SW_SHOW);
    SetProgress(CBrelkUpgradeDlg::ProgressText());
    if (!RestartIntoLoader(stop) || !LoadImageIntoLoader(stop))
        return 0;
    SetProgress(CBrelkUpgradeDlg::CompletedText());
    Sleep(kFinishedPauseMs);
    m_pWindow->ShowWindow(SW_HIDE);
    FreeImage();
    return RestartIntoFirmware() ? 1 : 0;
}

bool CBrelkUpgrade::RestartIntoLoader(const WakeEvent* stop)
{
    // Into the loader: the Brelk restarts and comes back on the bus.
    if (!EnterLoader(stop)) {
        DebugTrace(" -------- step1-------- \n");
        ShowMessage(L"fail to CF");
    }
    if (!AwaitLoader()) {
        FailToReopen();
        return false;
    }
    return true;
}

bool CBrelkUpgrade::LoadImageIntoLoader(const WakeEvent* stop)
{
    // Mismatching answers to the next three steps are only traced.
    Sleep(BRELK_LOADER_STEP_PAUSE_MS);
    if (!LoaderIdentifies())
        DebugTrace(" -------- step2-------- \n");
    Sleep(BRELK_LOADER_STEP_PAUSE_MS);
    if (!LoaderExchange(stop))
        DebugTrace(" -------- step3-------- \n");
    Sleep(BRELK_LOADER_STEP_PAUSE_MS);
    if (!LoaderPrepare(stop))
        DebugTrace(" -------- step4-------- \n");

    Sleep(BRELK_LOADER_STEP_PAUSE_MS);
    if (!SendUpgradeBlocks(m_image.data(), m_image.size())) {
        DebugTrace(" -------- step5-------- \n");
        Fail(Text(L"UPGRADEERRPR"));
        return false;
    }

    Sleep(BRELK_LOADER_STEP_PAUSE_MS);
    if (LoaderFinishRefused(stop)) {
        Fail(Text(L"UPGRADEERRPR"));
        return false;
    }
    return true;
}

bool CBrelkUpgrade::RestartIntoFirmware()
{
    // Out of the loader into the new firmware, which must say so itself.
    if (!LoaderRestart()) {
        FailToReopen();
        return false;
    }
    const std::wstring version = GetBrelkVersion();
    if (version != Utf8ToWide(g_productStrings[kBrelkFirmwareIndex])) {
        DebugTrace("Brelk upgrade: the Brelk answers \"%s\" after its restart\n", WideToUtf8(version).c_str());
        Fail(Text(L"UPGRADEERRPR"));
        return false;
    }
    return true;
}

int CBrelkUpgrade::SendUpgradeBlocks(const uint8_t* image, size_t size)
{
    if (g_bDeviceRemoved)
        return 0;
    const WakeEvent* stop = StopToWatch();
    const std::vector<UpgradeBlock> blocks = SplitIntoBlocks(size);
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (m_pWindow)
            SetProgress(CBrelkUpgradeDlg::ProgressText(
                static_cast<int>(static_cast<double>(i) / static_cast<double>(blocks.size()) * 100)));
        if (!LoaderWriteBlock(image, blocks[i], i, stop))
            return 0;
    }
    return 1;
}
