// The Brelk coming and going while the client runs, and the start-up window:
// device changes as the program's own WM_DEVICECHANGE messages, over the
// simulated Brelk on the virtual clock.
#include "AppFlags.h"
#include "AppMessages.h"
#include "BrelkCommands.h"
#include "BrelkUpgrade.h"
#include "CatalogWriter.h"
#include "CodePage.h"
#include "Image.h"
#include "Language.h"
#include "MainDialogFixture.h"
#include "PageSetup.h"
#include "SetupFile.h"
#include "SimBrelk.h"
#include "StartUp.h"
#include "TopPane.h"
#include "TsNetlayer.h"
#include "UiThread.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr uint8_t kEnterLoader = 0xCF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;

std::string GrabPath(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }

int Count(const std::vector<uint8_t>& commands, uint8_t command)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

class DevicePresenceTest : public MainDialogTest {
protected:
    void SetUp() override
    {
        MainDialogTest::SetUp();
        ASSERT_EQ(GetLanguageManager().LoadLanguage(L"EN"), 0);
        ports = std::make_unique<TestPorts>(0);
    }
    void TearDown() override
    {
        ports.reset();
        g_bBusy = 0;
        g_bAbort.Clear();
        g_bDeviceRemoved = 0;
        MainDialogTest::TearDown();
    }

    // Plugs the Brelk in at COM 3, or takes it away: the device map and the line.
    void Plug(SimBrelk& brelk, bool in)
    {
        ports->ListBrelkAt(in ? 3 : 0);
        brelk.port.Unplug(!in);
        brelk.port.FailOpen(in ? 0 : ENOENT);
        if (!in)
            brelk.sim.DropPending();
    }
    void DeviceChanged(CBRELK2Dlg& dlg, UINT event = DBT_DEVNODES_CHANGED)
    {
        dlg.SendMessage(WM_DEVICECHANGE, event, 0);
    }

    static void ExpectShown(CBRELK2Dlg& dlg, int view, const wchar_t* key, COLORREF color)
    {
        const CDevicePresence& presence = dlg.GetDevicePresence();
        EXPECT_EQ(presence.GetConnectView(), view);
        EXPECT_EQ(presence.GetStatusKey(), key);
        EXPECT_EQ(presence.GetStatusColor(), color);
    }

    // Unplugged and plugged in again by the user, each heard.
    void Replug(SimBrelk& brelk, CBRELK2Dlg& dlg)
    {
        Plug(brelk, false);
        DeviceChanged(dlg, DBT_DEVICEREMOVECOMPLETE);
        Plug(brelk, true);
        DeviceChanged(dlg, DBT_DEVICEARRIVAL);
    }

    // The Brelk's loader resets at `block` of every upgrade: the Brelk leaves
    // the bus (its line hangs up, its node goes) and is back in its loader
    // well within a restart's time, on the virtual clock.
    void ResetsAtBlock(SimBrelk& brelk, int block)
    {
        brelk.loader.ResetAtBlock(block);
        brelk.loader.SetRestartObserver([this, &brelk](SimBrelkLoader::Restart restart) {
            if (restart != SimBrelkLoader::Restart::ResetInLoader)
                return;
            Plug(brelk, false);
            ports->BackAt(clock.GetTickCount() + kBackFromResetMs, [this, &brelk] { Plug(brelk, true); });
        });
    }

    // What the window showed under each message box: the connection view and
    // the status, and whether a page (not a blank area) stood under it.
    struct UnderTheBox {
        int view;
        std::wstring status;
        bool page;
        bool operator==(const UnderTheBox&) const = default;
        friend void PrintTo(const UnderTheBox& u, std::ostream* os)
        {
            *os << "{view " << u.view << ", " << WideToUtf8(u.status) << (u.page ? ", a page}" : ", no page}");
        }
    };
    void NoteWhatIsUnderTheBoxes()
    {
        boxes.whileOpen = [this](const ScriptedMessageBoxes::Asked&) {
            auto* main = static_cast<CBRELK2Dlg*>(GetMainWindow());
            if (!main)
                return;
            const CDevicePresence& presence = main->GetDevicePresence();
            CBasePage* page = main->GetCurrentPage();
            under.push_back({presence.GetConnectView(), presence.GetStatusKey(),
                             page && page->IsWindowVisible() && !presence.StartUpWindowExists()});
        };
    }
    std::vector<std::wstring> BoxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.AskedBoxes())
            texts.push_back(box.text);
        return texts;
    }
    static std::wstring Text(const wchar_t* key) { return GetLanguageManager().GetText(key); }

    std::wstring StoredBrelkVersion() const
    {
        std::wstring value;
        ReadSetupString(value, Utf8ToWide(data.Folder().File("Setup.ini")), L"Config", L"BrelkVersion");
        return value;
    }

    // Back on the bus after a reset of its loader: less than a restart's time.
    static constexpr uint32_t kBackFromResetMs = 1500;

    VirtualClock clock;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TestPorts> ports;
    std::vector<UnderTheBox> under;
};

TEST_F(DevicePresenceTest, TheBrelkComesAndGoes)
{
    SimBrelk brelk(3);
    Plug(brelk, false);
    auto dlg = CreateDialog();
    ASSERT_EQ(dlg->GetConnectState(), 0);
    ASSERT_TRUE(dlg->GetDevicePresence().StartUpWindowExists());

    // Plugged in: the program is entered, the start-up window goes.
    Plug(brelk, true);
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_EQ(dlg->GetConnectState(), 1);
    EXPECT_FALSE(dlg->GetDevicePresence().StartUpWindowExists());
    EXPECT_EQ(CurrentId(*dlg), kPageCarRegion1);
    ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
    EXPECT_TRUE(g_bSerialOpen);
    EXPECT_FALSE(g_bAbort.IsSet());
    EXPECT_EQ(g_bDeviceRemoved, 0);
    // The built-in version: no upgrade.
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 0);

    // Gone.
    Plug(brelk, false);
    DeviceChanged(*dlg, DBT_DEVICEREMOVECOMPLETE);
    ExpectShown(*dlg, CDevicePresence::kViewDisconnected, L"DISCONNECTED", kRed);
    EXPECT_TRUE(g_bAbort.IsSet());
    EXPECT_EQ(g_bDeviceRemoved, 1);
    EXPECT_FALSE(g_bSerialOpen);
    // The start-up window does not come back.
    EXPECT_FALSE(dlg->GetDevicePresence().StartUpWindowExists());

    // Back again.
    Plug(brelk, true);
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
    EXPECT_EQ(g_bDeviceRemoved, 0);
    dlg->DestroyWindow();
}

TEST_F(DevicePresenceTest, ARemovalLeavesTheViewAloneWhileTheStartUpWindowIsUp)
{
    SimBrelk brelk(3);
    Plug(brelk, false);
    auto dlg = CreateDialog();
    DeviceChanged(*dlg, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(dlg->GetDevicePresence().GetConnectView(), CDevicePresence::kViewSearching);
    EXPECT_TRUE(dlg->GetDevicePresence().StartUpWindowExists());
    EXPECT_EQ(g_bDeviceRemoved, 1);
    dlg->DestroyWindow();
}

TEST_F(DevicePresenceTest, ABrelkOfAnotherVersionIsUpgradedOnceWhenItArrives)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    auto dlg = CreateDialog();
    // It keeps its old firmware whatever it is sent.
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    brelk.loader.SetFirmwareVersion("V6.10");
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 1);
    // Not at the client's version: never shown connected.
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"UPGRADEERRPR", kRed);
    EXPECT_EQ(StoredBrelkVersion(), L"V6.10");
    ASSERT_EQ(boxes.AskedBoxes().size(), 1u);
    EXPECT_EQ(boxes.AskedBoxes()[0].text, GetLanguageManager().GetText(L"UPGRADEERRPR"));

    // It goes off the bus and comes back after its restart: the same arrival.
    DeviceChanged(*dlg, DBT_DEVICEREMOVECOMPLETE);
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 1);
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"UPGRADEERRPR", kRed);
    EXPECT_EQ(boxes.AskedBoxes().size(), 1u);

    // Unplugged and plugged in anew: tried once more.
    Plug(brelk, false);
    DeviceChanged(*dlg, DBT_DEVICEREMOVECOMPLETE);
    Plug(brelk, true);
    brelk.loader.SetFirmwareVersion("V6.11");
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 2);
    ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
    EXPECT_EQ(StoredBrelkVersion(), L"V6.11");
    dlg->DestroyWindow();
}

TEST_F(DevicePresenceTest, ABrelkLeftInItsLoaderIsUpgradedAgain)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    auto dlg = CreateDialog();
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    // Unplugged in the middle of its upgrade.
    brelk.loader.OnBlock(2, [&] { Plug(brelk, false); });
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    ASSERT_TRUE(brelk.loader.InLoader());
    ExpectShown(*dlg, CDevicePresence::kViewDisconnected, L"DISCONNECTED", kRed);
    EXPECT_TRUE(dlg->IsWindowEnabled());

    // Plugged in again it answers no version, but its loader's name.
    Plug(brelk, true);
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_FALSE(brelk.loader.InLoader());
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 2);
    ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
    EXPECT_EQ(StoredBrelkVersion(), L"V6.11");
    dlg->DestroyWindow();
}

TEST_F(DevicePresenceTest, ABrelkInItsLoaderAtStartIsUpgraded)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    brelk.loader.StartInLoader();
    auto dlg = CreateDialog();
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 1);
    EXPECT_EQ(dlg->GetConnectState(), 1);
    EXPECT_EQ(StoredBrelkVersion(), L"V6.11");
    dlg->DestroyWindow();
}

// The start-up upgrade broken off by an unplug: the Brelk comes back in its
// loader and is upgraded again, whether it comes back after the failure was
// said or while it is said; until then nothing shows it connected. The Brelk
// answered at the start, so the program is entered: under the failure the
// page area shows a page and the top pane the Brelk gone.
TEST_F(DevicePresenceTest, AStartUpgradeBrokenByAnUnplugIsResumedWhenTheBrelkComesBack)
{
    for (const bool whileSaid : {false, true}) {
        SCOPED_TRACE(whileSaid ? "plugged in while the failure is said" : "plugged in afterwards");
        SimBrelk brelk(3);
        Plug(brelk, true);
        brelk.sim.SetVersion(std::string("V6.10\0", 6));
        brelk.loader.OnBlock(2, [&] { Plug(brelk, false); });
        ScriptedMessageBoxes said;
        std::vector<int> viewsUnder;
        std::vector<bool> pageUnder;
        said.whileOpen = [&](const ScriptedMessageBoxes::Asked&) {
            if (CBRELK2Dlg* main = static_cast<CBRELK2Dlg*>(GetMainWindow())) {
                viewsUnder.push_back(main->GetDevicePresence().GetConnectView());
                pageUnder.push_back(main->GetCurrentPage() && main->GetCurrentPage()->IsWindowVisible() &&
                                    !main->GetDevicePresence().StartUpWindowExists());
            }
            if (whileSaid)
                Plug(brelk, true);
        };
        auto dlg = CreateDialog();
        said.whileOpen = nullptr;
        ASSERT_EQ(said.AskedBoxes().size(), 1u);
        EXPECT_EQ(said.AskedBoxes()[0].text, GetLanguageManager().GetText(L"BRELK_UNPLUGGED_UPGRADE"));
        EXPECT_EQ(viewsUnder, std::vector<int>{CDevicePresence::kViewDisconnected});
        EXPECT_EQ(pageUnder, std::vector<bool>{true});
        EXPECT_TRUE(brelk.loader.InLoader());
        EXPECT_EQ(StoredBrelkVersion(), L"");
        EXPECT_EQ(dlg->GetConnectState(), 1);
        if (!whileSaid)
            ExpectShown(*dlg, CDevicePresence::kViewDisconnected, L"DISCONNECTED", kRed);

        if (!whileSaid) {
            Plug(brelk, true);
            DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
        }
        // Handled as it arrives (the notice posted when it was back already).
        EXPECT_TRUE(PumpUntil([&] { return !brelk.loader.InLoader(); }, 5000));
        PumpMessages();
        EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 2); // the whole upgrade once more
        EXPECT_EQ(dlg->GetConnectState(), 1);
        ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
        EXPECT_EQ(StoredBrelkVersion(), L"V6.11");
        EXPECT_EQ(said.AskedBoxes().size(), 1u); // the second upgrade went through without a word
        dlg->DestroyWindow();
        std::filesystem::remove(data.Folder().File("Setup.ini"));
    }
}

TEST_F(DevicePresenceTest, WhileAnOperationRunsNothingIsClosedUnderIt)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    auto dlg = CreateDialog();
    dlg->SendMessage(WM_PAGE_ACTION, kPageTestSensor, kActionNavigate);
    StubPage* page = static_cast<StubPage*>(dlg->GetCurrentPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(EnsureDeviceConnected());
    const int opens = brelk.port.OpenCount();

    std::atomic<bool> release{false};
    g_bBusy = 1;
    dlg->BeginWorker([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_bBusy = 0;
    });
    // A notification while the Brelk is still there changes nothing.
    DeviceChanged(*dlg);
    EXPECT_EQ(brelk.port.OpenCount(), opens);
    EXPECT_TRUE(g_bSerialOpen);
    EXPECT_FALSE(g_bAbort.IsSet());
    EXPECT_EQ(page->actionsEnabled, 0);

    // Its node gone: the operation is stopped, the port left to the worker.
    Plug(brelk, false);
    DeviceChanged(*dlg, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_TRUE(g_bAbort.IsSet());
    EXPECT_EQ(g_bDeviceRemoved, 1);
    EXPECT_EQ(g_bBusy, 1);
    EXPECT_TRUE(g_bSerialOpen);
    ExpectShown(*dlg, CDevicePresence::kViewDisconnected, L"DISCONNECTED", kRed);
    EXPECT_EQ(page->actionsEnabled, 0);

    // Back while the worker still runs: handled once the worker has ended.
    Plug(brelk, true);
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_EQ(g_bDeviceRemoved, 1);
    release = true;
    EXPECT_TRUE(PumpUntil([&] { return g_bDeviceRemoved == 0; }, 5000));
    EXPECT_FALSE(dlg->IsWorkerRunning());
    EXPECT_FALSE(g_bAbort.IsSet());
    ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
    EXPECT_EQ(page->actionsEnabled, 1);
    dlg->DestroyWindow();
}

// A change seen while a worker ran, then handled at once because the worker
// had just ended before its end was posted: the late end must not handle it
// again at the end of the next operation, over that operation's own status.
TEST_F(DevicePresenceTest, AChangeHandledDirectlyIsNotHandledAgainWhenTheNextWorkerEnds)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    auto dlg = CreateDialog();
    ASSERT_TRUE(EnsureDeviceConnected());

    g_bBusy = 1;
    dlg->BeginWorker([] { g_bBusy = 0; });
    DeviceChanged(*dlg); // busy: left for the worker's end
    // The worker is over, its end still queued: no events pumped meanwhile.
    while (dlg->IsWorkerRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DeviceChanged(*dlg); // handled now, the port opened anew
    const int opens = brelk.port.OpenCount();

    std::atomic<bool> release{false};
    g_bBusy = 1;
    dlg->BeginWorker([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_bBusy = 0;
    });
    PumpMessages(); // the first worker's end arrives while the second runs
    release = true;
    EXPECT_TRUE(PumpUntil([&] { return !dlg->IsWorkerRunning(); }, 5000));
    PumpMessages();
    EXPECT_EQ(brelk.port.OpenCount(), opens);
    dlg->DestroyWindow();
}

TEST_F(DevicePresenceTest, F2EntersWithoutABrelkAndTheStartUpWindowNeverReturns)
{
    SimBrelk brelk(3);
    Plug(brelk, false);
    auto dlg = CreateDialog(false);
    RunEvents(50);
    CStartUp* startUp = dlg->GetDevicePresence().GetStartUpWindow();
    ASSERT_TRUE(startUp && startUp->IsCreated());
    EXPECT_EQ(startUp->GetDlgCtrlID(), CStartUp::kId);
    EXPECT_EQ(startUp->GetWindowRect(), dlg->GetPageRect());
    const std::string png = GrabPath("brelk-start-up-window.png");
    ASSERT_TRUE(GrabWindowToPng(*dlg, png));
    std::printf("start-up window grabbed to %s\n", png.c_str());
    auto picture = LoadPngResource(201);
    auto grabbed = GrabWindow(*dlg);
    ASSERT_TRUE(picture && grabbed);
    // The picture covers the page area, one pixel over its left and top edges.
    EXPECT_EQ(grabbed->GetPixel(500, 400), picture->GetPixel(500, 331));

    KeyPress(*dlg, VK_ESCAPE);
    RunEvents(20);
    EXPECT_TRUE(dlg->GetDevicePresence().StartUpWindowExists());
    EXPECT_EQ(dlg->GetConnectState(), 0);

    KeyPress(*dlg, VK_F2);
    RunEvents(20);
    EXPECT_FALSE(dlg->GetDevicePresence().StartUpWindowExists());
    EXPECT_EQ(dlg->GetConnectState(), 1);
    EXPECT_EQ(dlg->GetDevicePresence().GetConnectView(), CDevicePresence::kViewDisconnected);

    // A Brelk that comes later is connected; the start-up window stays away.
    Plug(brelk, true);
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
    EXPECT_FALSE(dlg->GetDevicePresence().StartUpWindowExists());
    Plug(brelk, false);
    DeviceChanged(*dlg, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_FALSE(dlg->GetDevicePresence().StartUpWindowExists());
    EXPECT_EQ(dlg->GetDevicePresence().GetConnectView(), CDevicePresence::kViewDisconnected);
    dlg->DestroyWindow();
}

TEST_F(DevicePresenceTest, ConnectingEndsTheDocumentViewer)
{
    TempFolder tmp;
    const std::string script = tmp.File("viewer.sh");
    tmp.Write("viewer.sh", "#!/bin/sh\nexec sleep 30\n");
    ::chmod(script.c_str(), 0755);
    const std::string previous = SetShellOpenProgram(script);
    SimBrelk brelk(3);
    Plug(brelk, false);
    auto dlg = CreateDialog();
    // Opened as the user opens it, from the top pane, on the start-up window.
    dlg->SendMessage(WM_PAGE_ACTION, CTopPane::kDailyFileId, kActionCommand);
    ChildProcess* viewer = dlg->GetDocumentViewer().Process();
    ASSERT_TRUE(viewer && viewer->IsRunning());
    Plug(brelk, true);
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_FALSE(viewer->IsRunning());
    // Ended by the program: no word that the document could not be opened.
    PumpUntil([] { return false; }, 600);
    EXPECT_TRUE(boxes.AskedBoxes().empty());
    SetShellOpenProgram(previous);
    dlg->DestroyWindow();
}

TEST_F(DevicePresenceTest, EnsureDeviceConnectedOpensThePortWhenItCan)
{
    SimBrelk brelk(3);
    Plug(brelk, false);
    SerialClose();
    EXPECT_FALSE(EnsureDeviceConnected());
    Plug(brelk, true);
    EXPECT_TRUE(EnsureDeviceConnected());
    EXPECT_EQ(brelk.port.OpenCount(), 1);
    // Open already: nothing is opened again.
    EXPECT_TRUE(EnsureDeviceConnected());
    EXPECT_EQ(brelk.port.OpenCount(), 1);
}

// An upgrade that fails because the Brelk was pulled in its middle: while
// its failure is said and after it, nothing shows the Brelk connected, and the
// settings page shows no version of it.
TEST_F(DevicePresenceTest, AfterAnUpgradeFailedWithTheBrelkGoneNothingShowsItConnected)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    auto dlg = CreateDialog(false);
    ASSERT_EQ(dlg->GetConnectState(), 1);
    dlg->SendMessage(WM_PAGE_ACTION, kPageSetup, kActionNavigate);
    CPageSetup* settings = dlg->GetSettingsPage();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(PumpUntil([&] { return settings->GetVersionText() == L"V6.11" && !dlg->IsWorkerRunning(); }, 5000));
    CConnectStatusView* view = dlg->GetTopPane()->GetConnectStatusView();
    ASSERT_TRUE(view);

    // A Brelk of another version comes; it is pulled in the middle of its
    // upgrade, and the window hears of it at once.
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    brelk.loader.OnBlock(2, [&] {
        Plug(brelk, false);
        ::PostMessage(dlg->GetSafeHwnd(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    });
    std::vector<int> viewsWhileSaid;
    std::vector<std::wstring> versionsWhileSaid;
    boxes.whileOpen = [&](const ScriptedMessageBoxes::Asked&) {
        viewsWhileSaid.push_back(view->GetState());
        versionsWhileSaid.push_back(settings->GetVersionText());
    };
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    ASSERT_TRUE(brelk.loader.InLoader());
    ASSERT_FALSE(viewsWhileSaid.empty());
    for (int shown : viewsWhileSaid)
        EXPECT_EQ(shown, CConnectStatusView::kStateDisconnected);
    for (const std::wstring& shown : versionsWhileSaid)
        EXPECT_EQ(shown, L"");
    EXPECT_EQ(view->GetState(), CConnectStatusView::kStateDisconnected);
    EXPECT_EQ(dlg->GetDevicePresence().GetStatusKey(), L"DISCONNECTED");
    EXPECT_EQ(settings->GetVersionText(), L"");
    boxes.whileOpen = nullptr;

    // The settings page shown again: still no version.
    dlg->SendMessage(WM_PAGE_ACTION, kPagePartNo, kActionNavigate);
    dlg->SendMessage(WM_PAGE_ACTION, kPageSetup, kActionNavigate);
    EXPECT_TRUE(PumpUntil([&] { return !dlg->IsWorkerRunning(); }, 5000));
    EXPECT_EQ(settings->GetVersionText(), L"");
    dlg->DestroyWindow();
}

// A Brelk whose loader resets at the same block of every upgrade is never
// said to be unplugged. Its upgrade is not started again by itself; after the
// second failure in a row the user reads that it keeps failing and what to
// do, the Brelk stays not ready, and no automatic upgrade starts again in
// this run, however often it is plugged in.
TEST_F(DevicePresenceTest, AnUpgradeThatFailsTheSameWayIsGivenUpAfterTwoFailuresInARow)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    ResetsAtBlock(brelk, 2);
    NoteWhatIsUnderTheBoxes();
    // The start-up upgrade: the first failure.
    auto dlg = CreateDialog();
    EXPECT_EQ(brelk.loader.Resets(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"UPGRADEERRPR")});
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"UPGRADEERRPR", kRed);
    // Its return is no new arrival: nothing starts the upgrade again by itself.
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    PumpMessages();
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 1);

    // Plugged in again, as the text asks: the second upgrade fails the same way.
    Replug(brelk, *dlg);
    EXPECT_EQ(brelk.loader.Resets(), 2);
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(L"UPGRADEERRPR"), Text(L"BRELK_UPGRADE_KEEPS_FAILING")}));
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"BRELK_UPGRADE_KEEPS_FAILING", kRed);

    // Plugged in again and again: no upgrade, no message, still not ready.
    for (int i = 0; i < 2; ++i) {
        Replug(brelk, *dlg);
        PumpMessages();
    }
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 2);
    EXPECT_EQ(boxes.AskedBoxes().size(), 2u);
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"BRELK_UPGRADE_KEEPS_FAILING", kRed);
    EXPECT_TRUE(brelk.loader.InLoader());

    // Under each message: a page, and the Brelk as it was then (back, not ready).
    const std::vector<UnderTheBox> expected = {{CDevicePresence::kViewNotReady, L"UPGRADEERRPR", true},
                                               {CDevicePresence::kViewNotReady, L"BRELK_UPGRADE_KEEPS_FAILING", true}};
    EXPECT_EQ(under, expected);
    dlg->DestroyWindow();
}

// Only failures in a row count: one upgrade that went through starts the count again.
TEST_F(DevicePresenceTest, ASuccessBetweenTwoFailedUpgradesStartsTheCountAgain)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    ResetsAtBlock(brelk, 2);
    auto dlg = CreateDialog();
    EXPECT_EQ(dlg->GetUpgrade().FailuresInARow(), 1);

    // The fault gone: the upgrade goes through.
    brelk.loader.ResetAtBlock(-1);
    Replug(brelk, *dlg);
    ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
    EXPECT_EQ(dlg->GetUpgrade().FailuresInARow(), 0);

    // A Brelk of the old version again, with the fault: failed once, so far.
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    brelk.loader.ResetAtBlock(2);
    Replug(brelk, *dlg);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 3);
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"UPGRADEERRPR", kRed);
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(L"UPGRADEERRPR"), Text(L"UPGRADEERRPR")}));
    // ... and upgraded once more when plugged in again.
    Replug(brelk, *dlg);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 4);
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"BRELK_UPGRADE_KEEPS_FAILING", kRed);
    dlg->DestroyWindow();
}

// A Brelk pulled out of its upgrade that stays away is unplugged: named so,
// and upgraded again when it comes back. An upgrade that loses its Brelk again
// is the second failure in a row: a Brelk that drops off the bus at every
// upgrade is not upgraded over and over either.
TEST_F(DevicePresenceTest, AnUnpluggedUpgradeIsResumedOnReturnButCountsAsAFailure)
{
    SimBrelk brelk(3);
    Plug(brelk, true);
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    brelk.loader.OnBlock(2, [&] { Plug(brelk, false); });
    NoteWhatIsUnderTheBoxes();
    auto dlg = CreateDialog();
    ExpectShown(*dlg, CDevicePresence::kViewDisconnected, L"DISCONNECTED", kRed);
    EXPECT_EQ(dlg->GetUpgrade().FailuresInARow(), 1);

    // Back: upgraded again, and pulled again.
    Plug(brelk, true);
    brelk.loader.OnBlock(2, [&] { Plug(brelk, false); });
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 2);
    ExpectShown(*dlg, CDevicePresence::kViewDisconnected, L"DISCONNECTED", kRed);

    // Back once more: not upgraded, not ready.
    Plug(brelk, true);
    DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 2);
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"BRELK_UPGRADE_KEEPS_FAILING", kRed);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::wstring>{Text(L"BRELK_UNPLUGGED_UPGRADE"), Text(L"BRELK_UPGRADE_KEEPS_FAILING")}));
    const std::vector<UnderTheBox> expected = {{CDevicePresence::kViewDisconnected, L"DISCONNECTED", true},
                                               {CDevicePresence::kViewDisconnected, L"DISCONNECTED", true}};
    EXPECT_EQ(under, expected);
    dlg->DestroyWindow();
}

// Without the program's own image there is nothing to write: the user is told
// to install the program again, on every plugging, and the Brelk is neither
// touched nor held to have failed.
TEST_F(DevicePresenceTest, AMissingBrelkImageIsNamedAndIsNoFailureOfTheBrelk)
{
    TempFolder folder;
    CatalogWriter writer;
    writer.AddMember(ComposeSourceKey("other.bin"), "x", "firmware.dat");
    const std::string catalog = folder.File("catalog.data");
    ASSERT_TRUE(writer.Write(catalog));
    SimBrelk brelk(3);
    Plug(brelk, true);
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    NoteWhatIsUnderTheBoxes();
    auto dlg = MakeDialog();
    dlg->GetUpgrade().SetCatalogPath(catalog);
    const CSize size = dlg->GetWindowSize();
    ASSERT_TRUE(dlg->Create(nullptr, CRect(0, 0, size.cx, size.cy), 0, WS_POPUP));
    ASSERT_TRUE(ShowAndWait(*dlg));
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"BRELK_FIRMWARE_MISSING", kRed);
    for (int i = 0; i < 2; ++i)
        Replug(brelk, *dlg);
    const std::wstring missing = Text(L"BRELK_FIRMWARE_MISSING");
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{missing, missing, missing}));
    ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"BRELK_FIRMWARE_MISSING", kRed);
    EXPECT_EQ(dlg->GetUpgrade().FailuresInARow(), 0);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 0);
    EXPECT_EQ(under.size(), 3u);
    for (const UnderTheBox& shown : under)
        EXPECT_EQ(shown, (UnderTheBox{CDevicePresence::kViewNotReady, L"BRELK_FIRMWARE_MISSING", true}));
    dlg->DestroyWindow();
}

// The Brelk's port does not open again after a restart of its start-up
// upgrade. Still in the device map (another program holds the port, access is
// refused), the Brelk is there: the message names its port and says what to
// do, the top pane says not ready, never not connected, and once the port is
// free a new plugging brings it up. Gone from the map, it was unplugged: said
// so, shown gone, and upgraded on its return as far as it still needs.
TEST_F(DevicePresenceTest, APortThatDoesNotOpenAfterARestartIsNamedUnlessTheBrelkIsGone)
{
    using Restart = SimBrelkLoader::Restart;
    const std::wstring portNamed = FillText(Text(L"BRELK_PORT_NOT_OPENED"), {L"/dev/null (COM3)"});
    const struct {
        const char* what;
        Restart at;
        int openError; // 0: the Brelk leaves the device map instead
        int upgrades;  // in all, once it is back
    } cases[] = {
        {"held after the restart into the loader", Restart::IntoLoader, EBUSY, 2},
        {"refused after the restart into the loader", Restart::IntoLoader, EACCES, 2},
        {"held after the restart into the firmware", Restart::IntoFirmware, EBUSY, 1},
        {"gone after the restart into the loader", Restart::IntoLoader, 0, 2},
        {"gone after the restart into the firmware", Restart::IntoFirmware, 0, 1},
    };
    NoteWhatIsUnderTheBoxes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool there = c.openError != 0;
        SimBrelk brelk(3);
        Plug(brelk, true);
        brelk.sim.SetVersion(std::string("V6.10\0", 6));
        bool armed = true;
        brelk.loader.SetRestartObserver([&](Restart restart) {
            if (!armed || restart != c.at)
                return;
            armed = false;
            // After its answer: off the device map, or there with a port that does not open.
            if (!there)
                ports->ListBrelkAt(0);
            brelk.port.FailOpen(there ? c.openError : ENOENT);
        });
        const size_t said = boxes.AskedBoxes().size();
        under.clear();
        auto dlg = CreateDialog();
        ASSERT_EQ(dlg->GetConnectState(), 1);
        const std::vector<std::wstring> texts = BoxTexts();
        EXPECT_EQ(std::vector<std::wstring>(texts.begin() + static_cast<long>(said), texts.end()),
                  std::vector<std::wstring>{there ? portNamed : Text(L"BRELK_UNPLUGGED_UPGRADE")});
        if (there) {
            EXPECT_EQ(under, (std::vector<UnderTheBox>{{CDevicePresence::kViewNotReady, L"UPGRADEERRPR", true}}));
            ExpectShown(*dlg, CDevicePresence::kViewNotReady, L"UPGRADEERRPR", kRed);
            EXPECT_EQ(dlg->BrelkUpgradeFailure(), UpgradeFailure::Brelk);
            // The port freed, the Brelk plugged in again as the message asks.
            brelk.port.FailOpen(0);
            Replug(brelk, *dlg);
        } else {
            EXPECT_EQ(under, (std::vector<UnderTheBox>{{CDevicePresence::kViewDisconnected, L"DISCONNECTED", true}}));
            ExpectShown(*dlg, CDevicePresence::kViewDisconnected, L"DISCONNECTED", kRed);
            EXPECT_EQ(dlg->BrelkUpgradeFailure(), UpgradeFailure::Unplugged);
            Plug(brelk, true);
            DeviceChanged(*dlg, DBT_DEVICEARRIVAL);
        }
        EXPECT_TRUE(PumpUntil([&] { return dlg->GetDevicePresence().GetStatusKey() == L"CONNECTED"; }, 5000));
        ExpectShown(*dlg, CDevicePresence::kViewConnected, L"CONNECTED", kBlue);
        EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), c.upgrades);
        EXPECT_EQ(BoxTexts().size(), said + 1);
        dlg->DestroyWindow();
        std::filesystem::remove(data.Folder().File("Setup.ini"));
    }
}

} // namespace
