#include "UpgradeCtrl.h"

#include "CodePage.h"
#include "Dialog.h"
#include "HttpTestServer.h"
#include "Ini.h"
#include "NetTestServer.h"
#include "ProductStrings.h"
#include "ReadOnlyPath.h"
#include "SmallDisk.h"
#include "StuckPath.h"
#include "TempFolder.h"
#include "UiTestSupport.h"
#include "UiThread.h"
#include "UpdateServerReplies.h"
#include "VirtualClock.h"
#include "ZipFixtureWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kWaitMs = 15000;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;

// The settings page as the controller sees it: everything it is told, from
// whichever thread.
class FakeUpgradePage : public IUpgradePage {
public:
    void OnUpgradeProgress(int stage, int percent) override
    {
        Add("progress " + std::to_string(stage) + " " + std::to_string(percent));
    }
    void SetUpgradeButtonText(const std::wstring& key, const std::vector<std::wstring>& values) override
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back("text " + std::string(key.begin(), key.end()));
        m_key = key;
        m_values = values;
    }
    void SetUpgradeStatusColor(COLORREF color) override
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(color == kRed ? "red" : color == kBlue ? "blue" : "colour?");
        m_color = color;
    }
    void SetUpgradeButtonState(int state, bool enabled) override
    {
        Add("button " + std::to_string(state) + (enabled ? " enabled" : " disabled"));
        std::lock_guard lock(m_mutex);
        m_buttonBack = state == 0 && enabled;
    }
    std::vector<std::string> Log() const
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_log.clear();
        m_key.clear();
        m_values.clear();
        m_color = 0;
        m_buttonBack = false;
    }
    std::vector<std::string> Progress() const
    {
        std::vector<std::string> out;
        for (const std::string& line : Log())
            if (line.rfind("progress", 0) == 0)
                out.push_back(line);
        return out;
    }
    bool ButtonBack() const
    {
        std::lock_guard lock(m_mutex);
        return m_buttonBack;
    }
    std::wstring Key() const
    {
        std::lock_guard lock(m_mutex);
        return m_key;
    }
    // What the status key's "%s" stand for.
    std::vector<std::wstring> Values() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }
    COLORREF Color() const
    {
        std::lock_guard lock(m_mutex);
        return m_color;
    }

private:
    void Add(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(line);
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_log;
    std::wstring m_key;
    std::vector<std::wstring> m_values;
    COLORREF m_color = 0;
    bool m_buttonBack = false;
};

class FakeTopPane : public INavigationLock {
public:
    void LockNavigation() override { m_locked = true; }
    void UnlockNavigation() override { m_locked = false; }
    bool Locked() const { return m_locked; }

private:
    std::atomic<bool> m_locked{true}; // the dispatcher locked it before Start
};

// Ends its modal loop when the program is asked to end (DoModal gives -1), or
// after a while (0).
class QuitWatch : public Dialog {
public:
    QuitWatch() : Dialog(CSize(40, 40), WS_POPUP) {}

protected:
    bool OnInitDialog() override
    {
        SetTimer(1, kWaitMs);
        return true;
    }
    void OnTimer(UINT_PTR) override { EndDialog(0); }
};

class UpgradeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureUiApp();
        m_savedVersion = g_productStrings[kSoftwareVersionIndex];
        WriteSettings("");
        m_marker = m_program.File("marker");
    }
    void TearDown() override
    {
        CUpgradeCtrl::Shutdown();
        g_productStrings[kSoftwareVersionIndex] = m_savedVersion;
    }

    void WriteSettings(const std::string& more, uint16_t port = 0)
    {
        m_data.Folder().Write("Setup.ini", "[config]\r\nServerIP=127.0.0.1\r\nServerPort=" +
                                               std::to_string(port ? port : m_server.Port()) + "\r\n" + more);
    }
    // "Setup.ini" beside the program, which lets IsUpdate and TestSoftUpdate count.
    void PlaceProgramSetup() { m_program.Write("Setup.ini", "[Setup]\r\n"); }

    // A package whose update program writes the marker file.
    std::string Package(const std::string& interpreter = "/bin/sh") const
    {
        return ZipFixtureWriter()
            .AddFile("install.sh", "#!" + interpreter + "\necho started > '" + m_marker + "'\n", 0755)
            .AddFile("data/readme.txt", "the new release\n")
            .Bytes();
    }
    void Offer(const std::string& version, const std::string& package, const std::string& path = "pkg/update.zip")
    {
        m_http.SetFile(path, package);
        m_server.SetReplies({VersionReply(true, {{version, m_http.Url(path)}})});
    }
    // A press whose download of the offer breaks off after `bytes`: the
    // partial and its record stay, as an earlier run leaves them.
    void BreakOff(size_t bytes)
    {
        m_http.SetMode(HttpTestServer::Mode::ShortBody);
        m_http.SetShortLength(bytes);
        ASSERT_TRUE(RunRoad());
        m_http.SetMode(HttpTestServer::Mode::Normal);
        ASSERT_EQ(m_page.Key(), L"DOWNLOAD_FAILED");
        ASSERT_EQ(fs::file_size(Upgrade("Teskaro_BrelkUpdate.zip.tmp")), bytes);
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
    }
    // A package whose update program writes `text` into the marker file.
    std::string Release(const std::string& text) const
    {
        return ZipFixtureWriter()
            .AddFile("install.sh", "#!/bin/sh\necho " + text + " > '" + m_marker + "'\n", 0755)
            .AddFile("data/readme.txt", "the new release\n")
            .Bytes();
    }
    // The press offered the package and it waits ready; the update program is `text`'s.
    void ExpectOffered(const ScriptedMessageBoxes& boxes, const std::string& text)
    {
        EXPECT_EQ(boxes.AskedBoxes().size(), 1u) << WideToUtf8(m_page.Key());
        EXPECT_EQ(IsUpdate(), 1);
        std::ifstream program(Upgrade("Teskaro_BrelkUpdate"));
        std::stringstream bytes;
        bytes << program.rdbuf();
        EXPECT_NE(bytes.str().find("echo " + text + " "), std::string::npos) << bytes.str();
    }
    // Ends a road's case: the controller, the page, the upgrade folder and the settings as at the start.
    void NextCase()
    {
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
        fs::remove_all(m_data.Path() + "/Upgrade");
        WriteSettings("", m_server.Port());
    }

    CUpgradeCtrl& Controller()
    {
        CUpgradeCtrl& ctrl = CUpgradeCtrl::Instance();
        ctrl.SetUpgradePage(&m_page);
        ctrl.SetNavigationLock(&m_top);
        return ctrl;
    }
    // What the dispatcher does when the upgrade button is pressed.
    int Press()
    {
        m_page.SetUpgradeButtonState(4, false);
        m_top.LockNavigation();
        return Controller().Start();
    }
    // Presses the upgrade button and waits for the road's end: the upgrade
    // button and the navigation given back.
    bool RunRoad()
    {
        Press();
        return PumpUntil(
            [&] {
                return m_page.ButtonBack() && !m_top.Locked() && !CUpgradeCtrl::Instance().GetDownload().IsRunning();
            },
            kWaitMs);
    }
    std::string Upgrade(const std::string& name) const { return m_data.Path() + "/Upgrade/" + name; }
    // The names in the upgrade folder.
    std::set<std::string> UpgradeFolderHolds() const
    {
        std::set<std::string> names;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_data.Path() + "/Upgrade", ec))
            names.insert(entry.path().filename().string());
        return names;
    }
    // A package kept for the next press: a whole partial download and its record.
    static std::set<std::string> KeptPackage()
    {
        return {"Teskaro_BrelkUpdate.zip.tmp", "Teskaro_BrelkUpdate.zip.tmp.origin"};
    }
    int IsUpdate() const
    {
        CIni ini;
        ini.path = Utf8ToWide(m_data.Path() + "/Setup.ini");
        return ini.ReadInt(L"Config", L"IsUpdate");
    }

    ScopedEnv m_noProxy{"no_proxy", "*"};
    ScopedDataFolder m_data;
    TempFolder m_program;
    ScopedEnv m_programEnv{"BRELK_PROGRAM_DIR", m_program.Path()};
    NetTestServer m_server;
    HttpTestServer m_http;
    FakeUpgradePage m_page;
    FakeTopPane m_top;
    std::string m_marker;
    std::string m_savedVersion;
};

} // namespace

TEST_F(UpgradeCtrlTest, ANewerVersionIsDownloadedUnpackedMarkedOfferedAndStartedOnYes)
{
    Offer("V9.00", Package());
    ScriptedMessageBoxes boxes({IDYES});
    QuitWatch watch;
    PostToUiThread([&] { Press(); });
    EXPECT_EQ(watch.DoModal(), -1) << "the program was asked to end";
    // It asked to end only after the update program had run.
    EXPECT_TRUE(fs::exists(m_marker));
    EXPECT_TRUE(fs::exists(Upgrade("Teskaro_BrelkUpdate")));
    EXPECT_TRUE(fs::exists(Upgrade("data/readme.txt")));
    EXPECT_FALSE(fs::exists(Upgrade("Teskaro_BrelkUpdate.zip")));
    EXPECT_EQ(IsUpdate(), 1);
    ASSERT_EQ(boxes.AskedBoxes().size(), 1u);
    EXPECT_EQ(boxes.AskedBoxes()[0].caption, L"Teskaro_Brelk program");
    EXPECT_EQ(boxes.AskedBoxes()[0].type, UINT(MB_YESNO | MB_TOPMOST));
    EXPECT_TRUE(PumpUntil([&] { return m_page.ButtonBack() && !m_top.Locked(); }, kWaitMs));

    // Download to 80 %, unpacking to 100 % (two entries: 90, 100).
    const std::vector<std::string> progress = m_page.Progress();
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress.front(), "progress 0 0");
    EXPECT_NE(std::find(progress.begin(), progress.end(), "progress 0 80"), progress.end());
    EXPECT_EQ(progress[progress.size() - 2], "progress 1 90");
    EXPECT_EQ(progress.back(), "progress 1 100");
    EXPECT_EQ(CUpgradeCtrl::Instance().GetLastVersion(), "V9.00");
}

TEST_F(UpgradeCtrlTest, OnNoTheUpdateWaitsAndTheNextPressStartsIt)
{
    Offer("V9.00", Package());
    {
        ScriptedMessageBoxes boxes({IDNO});
        ASSERT_TRUE(RunRoad());
        EXPECT_EQ(boxes.AskedBoxes().size(), 1u);
    }
    EXPECT_FALSE(fs::exists(m_marker));
    EXPECT_EQ(IsUpdate(), 1);

    PlaceProgramSetup();
    m_server.SetReplies({});
    EXPECT_EQ(Press(), 1);
    EXPECT_TRUE(fs::exists(m_marker));
    EXPECT_EQ(m_server.Connections(), 1) << "the ready update starts without asking the server";
}

TEST_F(UpgradeCtrlTest, TheOwnVersionOrNoOfferShowsNewestVersion)
{
    struct Case {
        const char* name;
        std::string reply;
    } cases[] = {
        {"own version", VersionReply(true, {{g_productStrings[kSoftwareVersionIndex], "http://127.0.0.1:1/x.zip"}})},
        {"result false", VersionReply(false, {})},
        {"no tool", VersionReply(true, {})},
        {"empty version", VersionReply(true, {{"", "http://127.0.0.1:1/x.zip"}})},
        {"empty path", VersionReply(true, {{"V9.00", ""}})},
        {"no keys", "<?xml version=\"1.0\"?><root><type content=\"1610612745\" /></root>"},
    };
    for (const Case& c : cases) {
        m_server.SetReplies({c.reply});
        ASSERT_TRUE(RunRoad()) << c.name;
        EXPECT_EQ(m_page.Key(), L"NEWESTVERSION") << c.name;
        EXPECT_EQ(m_page.Color(), kBlue) << c.name;
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
    }
    EXPECT_TRUE(m_http.Requests().empty()) << "nothing was downloaded";
}

TEST_F(UpgradeCtrlTest, EveryConnectionFailureShowsDisconnectServer)
{
    struct Case {
        const char* name;
        NetTestServer::Fault fault;
        bool refuse;
    } cases[] = {
        {"refused", NetTestServer::Fault::None, true},
        {"closed mid-session", NetTestServer::Fault::CloseMidSession, false},
        {"length 0xFFFFFFFF", NetTestServer::Fault::HugeLength, false},
    };
    for (const Case& c : cases) {
        m_server.SetFault(c.fault);
        WriteSettings("", c.refuse ? NetTestServer::RefusingPort() : m_server.Port());
        ASSERT_TRUE(RunRoad()) << c.name;
        EXPECT_EQ(m_page.Key(), L"DISCONNECT_SERVER") << c.name;
        EXPECT_EQ(m_page.Color(), kRed) << c.name;
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
    }
}

TEST_F(UpgradeCtrlTest, ASilentServerShowsDisconnectServerAfterTheReplyTimeOut)
{
    VirtualClock clock;
    m_server.SetFault(NetTestServer::Fault::Silent);
    Press();
    ASSERT_TRUE(PumpUntil([&] { return !m_server.Queries().empty(); }, kWaitMs));
    // Connected: the blue status, the navigation back, the button still held.
    EXPECT_TRUE(PumpUntil([&] { return !m_top.Locked(); }, kWaitMs));
    EXPECT_FALSE(m_page.ButtonBack());
    // The receive thread may take its start time after the query arrived: keep
    // moving the program clock on by the time-out until the silence is noticed.
    ASSERT_TRUE(PumpUntil(
        [&] {
            clock.Advance(TcpClient::kReplyTimeoutMs);
            return m_page.ButtonBack();
        },
        kWaitMs));
    EXPECT_EQ(m_page.Key(), L"DISCONNECT_SERVER");
    EXPECT_EQ(m_page.Color(), kRed);
}

TEST_F(UpgradeCtrlTest, ABrokenPackageIsNeverOffered)
{
    ZipFixtureEntry badCrc;
    badCrc.name = "install.sh";
    badCrc.data = "#!/bin/sh\necho started > '" + m_marker + "'\n";
    badCrc.externalAttributes = 0100755u << 16;
    badCrc.crc = 0x12345678;
    struct Case {
        const char* name;
        std::string package;
    } cases[] = {
        {"corrupt entry", ZipFixtureWriter().Add(badCrc).Bytes()},
        {"not a zip", "PK this is no archive"},
        {"no update program", ZipFixtureWriter().AddFile("a.txt", "a").AddFile("b.txt", "b").Bytes()},
        {"two programs", ZipFixtureWriter().AddFile("a.sh", "a", 0755).AddFile("b.sh", "b", 0755).Bytes()},
        {"empty", ZipFixtureWriter().Bytes()},
        // The second entry of a name would replace the program that the first made.
        {"a name twice, the program first",
         ZipFixtureWriter().AddFile("setup.sh", badCrc.data, 0755).AddFile("setup.sh", "not a program").Bytes()},
        {"a name twice once cleaned",
         ZipFixtureWriter().AddFile("setup.sh", badCrc.data, 0755).AddFile("x/../setup.sh", "no").Bytes()},
        // The same once cleaned to the end: a drive that shows behind "./" or "..".
        {"a name twice behind a drive", ZipFixtureWriter()
                                            .AddFile("Teskaro_BrelkUpdate", badCrc.data, 0755)
                                            .AddFile("./C:Teskaro_BrelkUpdate", "not a program")
                                            .Bytes()},
        {"a name twice behind a climb and a drive",
         ZipFixtureWriter().AddFile("setup.sh", badCrc.data, 0755).AddFile("a/../C:setup.sh", "no").Bytes()},
        // A file whose name cleans to nothing has nowhere to go.
        {"a file named for the root",
         ZipFixtureWriter().AddFile("setup.sh", badCrc.data, 0755).AddFile("..", "x").Bytes()},
        // 4 MiB of zeros in a package of a few KiB: over the unpack ratio.
        {"a bomb", ZipFixtureWriter()
                       .AddFile("setup.sh", badCrc.data, 0755)
                       .AddFile("zeros.bin", std::string(4 * 1024 * 1024, '\0'))
                       .Bytes()},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes({IDYES});
        Offer("V9.00", c.package);
        ASSERT_TRUE(RunRoad()) << c.name;
        EXPECT_EQ(m_page.Key(), L"PACKAGE_DAMAGED") << c.name;
        EXPECT_EQ(m_page.Color(), kRed) << c.name;
        EXPECT_TRUE(boxes.AskedBoxes().empty()) << c.name;
        EXPECT_EQ(IsUpdate(), 0) << c.name;
        EXPECT_FALSE(fs::exists(Upgrade("Teskaro_BrelkUpdate"))) << c.name;
        EXPECT_FALSE(fs::exists(m_marker)) << c.name;
        EXPECT_FALSE(fs::exists(m_data.Path() + "/Upgrade")) << c.name << ": nothing of it stays";
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
    }
}

// Folder entries for the package's root itself, as common archivers write
// them ("./", a drive, a separator), create nothing and fail nothing.
TEST_F(UpgradeCtrlTest, FolderEntriesOfTheRootItselfAreSkipped)
{
    for (const char* root : {"./", "C:", "/", ".\\", "C:/./"}) {
        ScriptedMessageBoxes boxes({IDNO});
        ZipFixtureWriter package;
        package.AddFolder(root).AddFolder("data/");
        package.AddFile("Teskaro_BrelkUpdate", "#!/bin/sh\necho started > '" + m_marker + "'\n", 0755);
        package.AddFile("data/readme.txt", "read me");
        Offer("V9.00", package.Bytes());
        ASSERT_TRUE(RunRoad()) << root;
        // Unpacked and offered.
        EXPECT_EQ(boxes.AskedBoxes().size(), 1u) << root << ": " << WideToUtf8(m_page.Key());
        EXPECT_EQ(IsUpdate(), 1) << root;
        EXPECT_TRUE(fs::exists(Upgrade("Teskaro_BrelkUpdate"))) << root;
        EXPECT_TRUE(fs::exists(Upgrade("data/readme.txt"))) << root;
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
        fs::remove_all(m_data.Path() + "/Upgrade");
        WriteSettings("", m_server.Port());
    }
}

// A package that comes whole but does not fit on the disk unpacked is no
// damaged one: before anything is written the user is told the room it needs
// (what it unpacks to) and what is free, and the package stays as a whole
// partial download. Once there is room, the next press unpacks it without
// fetching it again.
TEST_F(UpgradeCtrlTest, APackageThatDoesNotFitUnpackedSaysDiskFullWithTheRoomNeeded)
{
    uint64_t freeBytes = 3000;
    ZipUnpackLimits smallDisk;
    smallDisk.freeSpace = [&freeBytes](const std::string&, uint64_t& free) {
        free = freeBytes;
        return true;
    };
    const std::string package = ZipFixtureWriter()
                                    .AddFile("install.sh", "#!/bin/sh\necho new > '" + m_marker + "'\n", 0755)
                                    .AddFile("big.bin", ZipFixtureWriter::Noise(5000, 7))
                                    .Bytes();
    const uint64_t unpacked = 5000 + std::string("#!/bin/sh\necho new > '" + m_marker + "'\n").size();
    {
        Controller().SetUnpackLimits(smallDisk);
        ScriptedMessageBoxes boxes({IDYES});
        Offer("V9.00", package);
        ASSERT_TRUE(RunRoad());
        EXPECT_EQ(m_page.Key(), L"DISK_FULL");
        EXPECT_EQ(m_page.Color(), kRed);
        // Rounded up what is needed, down what is free (the package kept).
        EXPECT_EQ(m_page.Values(), (std::vector<std::wstring>{std::to_wstring((unpacked + 1023) / 1024) + L" KB",
                                                              std::to_wstring(freeBytes / 1024) + L" KB"}));
        EXPECT_TRUE(boxes.AskedBoxes().empty());
        EXPECT_EQ(IsUpdate(), 0);
        EXPECT_EQ(UpgradeFolderHolds(), KeptPackage()) << "nothing unpacked, the package kept";
        EXPECT_EQ(fs::file_size(Upgrade("Teskaro_BrelkUpdate.zip.tmp")), package.size());
        EXPECT_TRUE(m_page.ButtonBack());
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
    }
    freeBytes = unpacked;
    Controller().SetUnpackLimits(smallDisk);
    ScriptedMessageBoxes boxes({IDNO});
    ASSERT_TRUE(RunRoad());
    ExpectOffered(boxes, "new");
    EXPECT_EQ(m_http.Requests().back().range, "bytes=" + std::to_string(package.size()) + "-") << "not fetched again";
}

// The bytes are counted again as they inflate: a package whose entries
// unpack to more than they announce is damaged, and nothing of it stays.
TEST_F(UpgradeCtrlTest, APackageThatUnpacksToMoreThanItAnnouncesIsRemoved)
{
    ZipFixtureEntry lying;
    lying.name = "big.bin";
    lying.data = ZipFixtureWriter::Noise(5000, 7);
    lying.uncompressedSize = 100;
    ScriptedMessageBoxes boxes({IDYES});
    Offer("V9.00", ZipFixtureWriter().AddFile("install.sh", "#!/bin/sh\n", 0755).Add(lying).Bytes());
    ASSERT_TRUE(RunRoad());
    EXPECT_EQ(m_page.Key(), L"PACKAGE_DAMAGED");
    EXPECT_TRUE(boxes.AskedBoxes().empty());
    EXPECT_EQ(IsUpdate(), 0);
    EXPECT_FALSE(fs::exists(m_data.Path() + "/Upgrade"));
}

TEST_F(UpgradeCtrlTest, AFailedDownloadGivesTheButtonsBackAndSaysSo)
{
    struct Case {
        const char* name;
        int status;
    } cases[] = {
        {"status 404", 0},
        {"status 500", 500},
    };
    for (const Case& c : cases) {
        m_http.SetFile("pkg/update.zip", Package());
        if (c.status)
            m_http.SetStatus("pkg/update.zip", c.status);
        const std::string path = c.status ? "pkg/update.zip" : "pkg/missing.zip";
        m_server.SetReplies({VersionReply(true, {{"V9.00", m_http.Url(path)}})});
        ASSERT_TRUE(RunRoad()) << c.name;
        EXPECT_EQ(m_page.Key(), L"DOWNLOAD_FAILED") << c.name;
        EXPECT_EQ(m_page.Color(), kRed) << c.name;
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
        fs::remove_all(m_data.Path() + "/Upgrade");
        m_http.SetStatus("pkg/update.zip", 0);
    }
}

// A package refused for its size or for the disk is named for it, not as a
// network fault, and leaves no ".tmp" that would refuse every later press.
TEST_F(UpgradeCtrlTest, ARefusedDownloadSaysWhyAndTheNextPressIsNotRefusedForIt)
{
    const std::string package = Package();
    struct Case {
        const char* what;
        uint64_t announced; // 0: the package's own length
        uint64_t freeBytes;
        const wchar_t* key;
        std::vector<std::wstring> values;
        bool tmpStays;
    } cases[] = {
        {"longer than the program takes",
         CDownloadCtrl::kMaxDownloadBytes + 1,
         UINT64_MAX,
         L"DOWNLOAD_TOO_LARGE",
         {},
         false},
        // The half still to come, rounded up; what is free, rounded down.
        {"more than the disk holds",
         0,
         10,
         L"DISK_FULL",
         {std::to_wstring((package.size() - package.size() / 2 + 1023) / 1024) + L" KB", L"0 KB"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Half of it came on an earlier press.
        Offer("V9.00", package);
        BreakOff(package.size() / 2);
        m_http.SetAnnouncedLength(c.announced);
        uint64_t freeBytes = c.freeBytes;
        Controller().GetDownload().SetFreeSpaceQuery([&freeBytes](const std::string&, uint64_t& free) {
            free = freeBytes;
            return true;
        });
        ASSERT_TRUE(RunRoad());
        EXPECT_EQ(m_page.Key(), c.key);
        EXPECT_EQ(m_page.Values(), c.values);
        EXPECT_EQ(m_page.Color(), kRed);
        EXPECT_EQ(fs::exists(Upgrade("Teskaro_BrelkUpdate.zip.tmp")), c.tmpStays);
        CUpgradeCtrl::Shutdown();
        m_page.Reset();

        // The server mends its answer, or the user frees space: the next press goes through.
        ScriptedMessageBoxes boxes({IDNO});
        m_http.SetAnnouncedLength(0);
        freeBytes = UINT64_MAX;
        Offer("V9.00", package);
        Controller().GetDownload().SetFreeSpaceQuery([&freeBytes](const std::string&, uint64_t& free) {
            free = freeBytes;
            return true;
        });
        ASSERT_TRUE(RunRoad());
        EXPECT_EQ(boxes.AskedBoxes().size(), 1u) << WideToUtf8(m_page.Key());
        EXPECT_EQ(IsUpdate(), 1);
        CUpgradeCtrl::Shutdown();
        m_page.Reset();
        fs::remove_all(m_data.Path() + "/Upgrade");
        WriteSettings("", m_server.Port());
    }
}

TEST_F(UpgradeCtrlTest, ADownloadInterruptedAtHalfResumesWithARangeRequest)
{
    const std::string package = Package();
    Offer("V9.00", package);
    m_http.SetETag("pkg/update.zip", "\"r1\"");
    m_http.SetMode(HttpTestServer::Mode::ShortBody);
    m_http.SetShortLength(package.size() / 2);
    ASSERT_TRUE(RunRoad());
    EXPECT_EQ(m_page.Key(), L"DOWNLOAD_FAILED");
    EXPECT_EQ(fs::file_size(Upgrade("Teskaro_BrelkUpdate.zip.tmp")), package.size() / 2);

    m_http.SetMode(HttpTestServer::Mode::Normal);
    ScriptedMessageBoxes boxes({IDNO});
    ASSERT_TRUE(RunRoad());
    const std::vector<HttpTestServer::Request> requests = m_http.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(package.size() / 2) + "-");
    EXPECT_EQ(requests[1].ifRange, "\"r1\"") << "the rest only of the same file";
    EXPECT_EQ(boxes.AskedBoxes().size(), 1u);
    EXPECT_EQ(IsUpdate(), 1);
    EXPECT_TRUE(fs::exists(Upgrade("Teskaro_BrelkUpdate")));
}

TEST_F(UpgradeCtrlTest, AnUpdateProgramThatCannotStartIsShownAndNotLeftReady)
{
    Offer("V9.00", Package("/no/such/interpreter"));
    ScriptedMessageBoxes boxes({IDYES});
    QuitWatch watch;
    PostToUiThread([&] {
        Press();
        PumpUntil([&] { return m_page.ButtonBack(); }, kWaitMs);
        watch.EndDialog(0);
    });
    EXPECT_EQ(watch.DoModal(), 0) << "the program was not asked to end";
    EXPECT_EQ(m_page.Key(), L"UPDATE_START_FAILED");
    EXPECT_EQ(m_page.Color(), kRed);
    EXPECT_FALSE(m_top.Locked());
    EXPECT_EQ(IsUpdate(), 0);
}

TEST_F(UpgradeCtrlTest, StartHonoursIsUpdateAndTestSoftUpdateOnlyWithSetupBesideTheProgram)
{
    // Without "Setup.ini" beside the program: IsUpdate is not honoured and
    // the update program goes.
    WriteSettings("[Config]\r\nIsUpdate=1\r\nTestSoftUpdate=1\r\n");
    m_data.Folder().Write("Upgrade/Teskaro_BrelkUpdate", "#!/bin/sh\necho started > '" + m_marker + "'\n");
    fs::permissions(Upgrade("Teskaro_BrelkUpdate"), fs::perms::owner_all);
    m_server.SetReplies({VersionReply(true, {{g_productStrings[kSoftwareVersionIndex], m_http.Url("x.zip")}})});
    ASSERT_TRUE(RunRoad());
    EXPECT_FALSE(fs::exists(m_marker));
    EXPECT_FALSE(fs::exists(Upgrade("Teskaro_BrelkUpdate")));
    EXPECT_EQ(m_page.Key(), L"NEWESTVERSION");
    CUpgradeCtrl::Shutdown();

    // With it, TestSoftUpdate makes our own version count as another one.
    m_page.Reset();
    PlaceProgramSetup();
    WriteSettings("[Config]\r\nIsUpdate=0\r\nTestSoftUpdate=1\r\n");
    Offer(m_savedVersion, Package());
    ScriptedMessageBoxes boxes({IDNO});
    ASSERT_TRUE(RunRoad());
    EXPECT_EQ(g_productStrings[kSoftwareVersionIndex], CUpgradeCtrl::kTestSoftVersion);
    EXPECT_EQ(m_http.Requests().size(), 1u);
    EXPECT_EQ(boxes.AskedBoxes().size(), 1u);
}

TEST_F(UpgradeCtrlTest, APartialDownloadKeepsTheUpgradeFolder)
{
    m_data.Folder().Write("Upgrade/Teskaro_BrelkUpdate.zip.tmp", "partial");
    m_data.Folder().Write("Upgrade/Teskaro_BrelkUpdate", "old program");
    m_data.Folder().Write("Upgrade/leftover.txt", "x");
    m_server.SetReplies({VersionReply(false, {})});
    ASSERT_TRUE(RunRoad());
    EXPECT_TRUE(fs::exists(Upgrade("Teskaro_BrelkUpdate.zip.tmp")));
    EXPECT_TRUE(fs::exists(Upgrade("leftover.txt")));
    EXPECT_FALSE(fs::exists(Upgrade("Teskaro_BrelkUpdate")));
    CUpgradeCtrl::Shutdown();

    fs::remove(Upgrade("Teskaro_BrelkUpdate.zip.tmp"));
    m_page.Reset();
    ASSERT_TRUE(RunRoad());
    EXPECT_FALSE(fs::exists(Upgrade("leftover.txt")));
}

TEST_F(UpgradeCtrlTest, AFinishReportForAnotherAddressIsOnlyProgress)
{
    CUpgradeCtrl& ctrl = Controller();
    ctrl.OnDownloadProgress("http://127.0.0.1:1/other.zip", 101);
    EXPECT_EQ(m_page.Log(), std::vector<std::string>{"progress 0 80"});
}

TEST_F(UpgradeCtrlTest, LeavingMidDownloadDoesNotHang)
{
    const std::string package = Package();
    Offer("V9.00", package);
    m_http.SetMode(HttpTestServer::Mode::Stall);
    m_http.SetStallAfter(package.size() / 2);
    Press();
    ASSERT_TRUE(PumpUntil([&] { return m_http.WaitForStall(1); }, kWaitMs));
    const auto start = std::chrono::steady_clock::now();
    CUpgradeCtrl::Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const size_t told = m_page.Log().size();
    m_http.Release();
    RunEvents(100);
    EXPECT_EQ(m_page.Log().size(), told) << "nothing is shown after the end";
    EXPECT_TRUE(fs::exists(Upgrade("Teskaro_BrelkUpdate.zip.tmp"))) << "kept for the next run";
}

// The client's own working files in the upgrade folder: the archive, its
// partial download and the partial's record. An entry that would unpack
// under one of their names (a file, a folder, or below such a folder) would
// replace the archive while it is read, or stand in the way of every later
// download. Such a package is damaged; the next press gets the next release.
TEST_F(UpgradeCtrlTest, APackageUsingTheClientsWorkingNamesIsDamagedAndTheNextPressGetsTheNextRelease)
{
    const std::string program = "#!/bin/sh\necho old > '" + m_marker + "'\n";
    for (const char* name :
         {"Teskaro_BrelkUpdate.zip", "Teskaro_BrelkUpdate.zip/", "Teskaro_BrelkUpdate.zip.tmp",
          "Teskaro_BrelkUpdate.zip.tmp/", "Teskaro_BrelkUpdate.zip.tmp/inner.txt", "Teskaro_BrelkUpdate.zip.tmp.origin",
          "Teskaro_BrelkUpdate.zip.tmp.origin/", "./C:Teskaro_BrelkUpdate.zip.tmp/", "x/../Teskaro_BrelkUpdate.zip"}) {
        SCOPED_TRACE(name);
        ZipFixtureWriter package;
        package.AddFile("install.sh", program, 0755);
        const std::string entry = name;
        if (entry.back() == '/')
            package.AddFolder(entry);
        else
            package.AddFile(entry, "not the client's");
        {
            ScriptedMessageBoxes boxes({IDNO});
            Offer("V9.00", package.Bytes());
            ASSERT_TRUE(RunRoad());
            EXPECT_EQ(m_page.Key(), L"PACKAGE_DAMAGED");
            EXPECT_TRUE(boxes.AskedBoxes().empty());
            EXPECT_FALSE(fs::exists(m_data.Path() + "/Upgrade"));
            CUpgradeCtrl::Shutdown();
            m_page.Reset();
        }
        ScriptedMessageBoxes boxes({IDNO});
        Offer("V9.10", Release("next"));
        ASSERT_TRUE(RunRoad());
        ExpectOffered(boxes, "next");
        NextCase();
    }
}

// Whatever stands where the partial download goes and is no file the client
// may go on writing is removed before the download, which then fetches the
// release whole: a folder, links (never followed), and a read-only partial
// (decided by its mode, so that this holds for root too). Each press gets
// the release.
TEST_F(UpgradeCtrlTest, WhatStandsWhereThePartialGoesIsRemovedAndThePressGetsTheRelease)
{
    TempFolder outside;
    outside.Write("keep.txt", "not ours");
    const std::string tmp = Upgrade("Teskaro_BrelkUpdate.zip.tmp");
    struct Case {
        const char* what;
        std::function<void()> place;
    } cases[] = {
        {"a folder", [&] { m_data.Folder().Write("Upgrade/Teskaro_BrelkUpdate.zip.tmp/inner/x", "x"); }},
        {"a link to a file outside",
         [&] {
             fs::create_directories(m_data.Path() + "/Upgrade");
             fs::create_symlink(outside.File("keep.txt"), tmp);
         }},
        {"a link to a folder outside",
         [&] {
             fs::create_directories(m_data.Path() + "/Upgrade");
             fs::create_directory_symlink(outside.Path(), tmp);
         }},
        {"a read-only partial of the release",
         [&] {
             BreakOff(Release("whole").size() / 2);
             fs::permissions(tmp, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer("V9.00", Release("whole"));
        c.place();
        const size_t before = m_http.Requests().size();
        ScriptedMessageBoxes boxes({IDNO});
        ASSERT_TRUE(RunRoad());
        ExpectOffered(boxes, "whole");
        const std::vector<HttpTestServer::Request> requests = m_http.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().range, "") << "fetched whole";
        EXPECT_EQ(outside.Read("keep.txt"), "not ours");
        EXPECT_TRUE(fs::is_directory(outside.Path()));
        NextCase();
    }
}

// What cannot be removed from where the partial goes is named to the user,
// never taken for a network fault; once cleared, the next press gets the release.
TEST_F(UpgradeCtrlTest, APartialThatCannotBeRemovedIsNamed)
{
    const std::string tmp = Upgrade("Teskaro_BrelkUpdate.zip.tmp");
    StuckPath stuck(tmp);
    if (!stuck.Made())
        GTEST_SKIP() << stuck.Why();
    Offer("V9.00", Release("whole"));
    ASSERT_TRUE(RunRoad());
    EXPECT_EQ(m_page.Key(), L"UPDATE_PATH_BLOCKED");
    EXPECT_EQ(m_page.Values(), std::vector<std::wstring>{Utf8ToWide(tmp)});
    EXPECT_EQ(m_page.Color(), kRed);
    EXPECT_FALSE(m_top.Locked());
    EXPECT_EQ(m_server.Connections(), 0) << "nothing asked of the network";
    EXPECT_TRUE(m_http.Requests().empty());
    CUpgradeCtrl::Shutdown();
    m_page.Reset();

    stuck.Release();
    ScriptedMessageBoxes boxes({IDNO});
    ASSERT_TRUE(RunRoad());
    ExpectOffered(boxes, "whole");
}

// A partial belongs to the offer it was fetched for. When the server offers
// another release next, that release is fetched whole: never finished onto
// the old release's bytes (a package that fails as damaged), and never a
// whole partial of the old release (a run that ended before its rename)
// unpacked and offered as the new one.
TEST_F(UpgradeCtrlTest, APartialOfOneReleaseIsNeverResumedForAnother)
{
    const std::string a = Release("A");
    const std::string b = Release("B");
    ASSERT_EQ(a.size(), b.size());
    struct Case {
        const char* what;
        std::string pathA, pathB;
        std::string versionB;
        std::string packageB;
        bool wholeA; // the partial holds all of A
    } cases[] = {
        {"B longer, at another address", "pkg/a.zip", "pkg/b.zip", "V9.10", Release("B, longer"), false},
        {"B of the same length, at another address", "pkg/a.zip", "pkg/b.zip", "V9.10", b, false},
        {"B of the same length at the same address", "pkg/update.zip", "pkg/update.zip", "V9.10", b, false},
        {"all of A kept, B of the same length", "pkg/a.zip", "pkg/b.zip", "V9.10", b, true},
        {"all of A kept, B at the same address", "pkg/update.zip", "pkg/update.zip", "V9.10", b, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer("V9.00", a, c.pathA);
        BreakOff(a.size() / 2);
        if (c.wholeA)
            std::ofstream(Upgrade("Teskaro_BrelkUpdate.zip.tmp"), std::ios::binary | std::ios::app)
                << a.substr(a.size() / 2);
        Offer(c.versionB, c.packageB, c.pathB);
        const size_t before = m_http.Requests().size();
        ScriptedMessageBoxes boxes({IDNO});
        ASSERT_TRUE(RunRoad());
        ExpectOffered(boxes, c.packageB == b ? "B" : "B, longer");
        const std::vector<HttpTestServer::Request> requests = m_http.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().target, "/" + c.pathB);
        EXPECT_EQ(requests.back().range, "") << "fetched whole";
        EXPECT_EQ(CUpgradeCtrl::Instance().GetLastVersion(), c.versionB);
        NextCase();
    }
}

// A name longer than any path is refused before it is cleaned, however
// short it would clean to: the package is damaged.
TEST_F(UpgradeCtrlTest, AnEntryNameLongerThanAPathDamagesThePackage)
{
    std::string name;
    while (name.size() < 65000)
        name += "./C:";
    name += "readme.txt";
    ScriptedMessageBoxes boxes({IDYES});
    Offer("V9.00", ZipFixtureWriter().AddFile("install.sh", "#!/bin/sh\n", 0755).AddFile(name, "x").Bytes());
    ASSERT_TRUE(RunRoad());
    EXPECT_EQ(m_page.Key(), L"PACKAGE_DAMAGED");
    EXPECT_TRUE(boxes.AskedBoxes().empty());
    EXPECT_FALSE(fs::exists(m_data.Path() + "/Upgrade"));
}

// A disk that fills up on the way is full, not the package damaged: the user
// learns that the disk is full (with the room needed and free where those
// figures show the lack), nothing half-written stays, and what came of the
// package stays as a partial download. Once there is room, the next press
// goes on from there: a package that came whole is not fetched again. The
// disk is a small file system of the test's own over the data folder.
TEST_F(UpgradeCtrlTest, ADiskThatFillsUpOnTheWaySaysDiskFullAndTheNextPressWithRoomGoesOnFromThere)
{
    const std::string program = "#!/bin/sh\necho new > '" + m_marker + "'\n";
    // Files of 2000 bytes take a page (4 KiB) of the disk each.
    ZipFixtureWriter smallFiles;
    smallFiles.AddFile("install.sh", program, 0755);
    for (int i = 0; i < 60; ++i)
        smallFiles.AddFile("data/" + std::to_string(i) + ".bin", ZipFixtureWriter::Noise(2000, i));
    const std::string large = ZipFixtureWriter()
                                  .AddFile("install.sh", program, 0755)
                                  .AddFile("big.bin", ZipFixtureWriter::Noise(600 * 1024, 5))
                                  .Bytes();
    const std::string medium = ZipFixtureWriter()
                                   .AddFile("install.sh", program, 0755)
                                   .AddFile("big.bin", ZipFixtureWriter::Noise(200 * 1024, 6))
                                   .Bytes();
    enum class Where { Unpacking, Download };
    struct Case {
        const char* what;
        const char* disk; // the file system's options
        std::string package;
        Where where; // what the disk's free space is asked for
        // Another program writes right after the free space was weighed, and
        // leaves this much free (0: nobody else writes).
        uint64_t otherProgramLeaves;
        bool freeUnknown; // the free space cannot be told
        const wchar_t* key;
        size_t figures;
    } cases[] = {
        {"another program writes while the package unpacks", "size=2m", large, Where::Unpacking, 200 * 1024, false,
         L"DISK_FULL", 2},
        // The bytes fit; the pages they take do not: figures would show room enough.
        {"the files take more than their bytes", "size=256k", smallFiles.Bytes(), Where::Unpacking, 0, false,
         L"DISK_FULL_NO_FIGURES", 0},
        {"the free space cannot be told", "size=300k", medium, Where::Unpacking, 0, true, L"DISK_FULL_NO_FIGURES", 0},
        {"another program writes while the package comes", "size=1m", large, Where::Download, 100 * 1024, false,
         L"DISK_FULL", 2},
    };
    const std::string otherFile = m_data.Path() + "/other-program.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(m_data.Path(), c.disk);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.Why();
        WriteSettings("", m_server.Port());
        bool otherProgramWrote = false;
        FreeSpaceQuery query = [&](const std::string& path, uint64_t& free) {
            if (c.freeUnknown || !FreeDiskSpace(path, free))
                return false;
            if (c.otherProgramLeaves && !otherProgramWrote) {
                otherProgramWrote = true;
                std::ofstream(otherFile, std::ios::binary) << std::string(free - c.otherProgramLeaves, 'o');
            }
            return true;
        };
        if (c.where == Where::Unpacking) {
            ZipUnpackLimits limits;
            limits.freeSpace = query;
            Controller().SetUnpackLimits(limits);
        } else {
            Controller().GetDownload().SetFreeSpaceQuery(query);
        }
        Offer("V9.00", c.package);
        {
            ScriptedMessageBoxes boxes({IDYES});
            ASSERT_TRUE(RunRoad());
            EXPECT_EQ(m_page.Key(), c.key);
            EXPECT_EQ(m_page.Values().size(), c.figures);
            EXPECT_EQ(m_page.Color(), kRed);
            EXPECT_FALSE(m_top.Locked());
            EXPECT_TRUE(boxes.AskedBoxes().empty());
            EXPECT_EQ(IsUpdate(), 0);
        }
        // Nothing half-written: only the partial and its record.
        ASSERT_EQ(UpgradeFolderHolds(), KeptPackage());
        const uint64_t kept = fs::file_size(Upgrade("Teskaro_BrelkUpdate.zip.tmp"));
        if (c.where == Where::Unpacking) {
            EXPECT_EQ(kept, c.package.size()) << "the package came whole";
        }
        CUpgradeCtrl::Shutdown();
        m_page.Reset();

        // The user makes room; the next press goes on from what is kept.
        fs::remove(otherFile);
        ASSERT_TRUE(disk.Remount("size=8m"));
        ScriptedMessageBoxes boxes({IDNO});
        ASSERT_TRUE(RunRoad());
        ExpectOffered(boxes, "new");
        EXPECT_EQ(m_http.Requests().back().range, "bytes=" + std::to_string(kept) + "-");
        NextCase();
    }
}

// A link at the upgrade folder (to a folder of the user's) goes itself, and
// the client works in a folder of its own there: nothing behind the link is
// read, written or removed, after a good package as after one that does not
// fit unpacked (which keeps only the package of what the folder holds).
TEST_F(UpgradeCtrlTest, ALinkAtTheUpgradeFolderLeavesTheFolderItPointsToAsItWas)
{
    TempFolder users;
    users.Write("letter.txt", "mine");
    users.Write("photos/car.png", "png");
    const std::string upgrade = m_data.Path() + "/Upgrade";
    auto linkToUsers = [&] {
        fs::remove_all(upgrade);
        fs::create_directory_symlink(users.Path(), upgrade);
    };
    auto expectUsersFolderAsItWas = [&] {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(users.Path()))
            names.insert(fs::relative(entry.path(), users.Path()).string());
        EXPECT_EQ(names, (std::set<std::string>{"letter.txt", "photos", "photos/car.png"}));
        EXPECT_EQ(users.Read("letter.txt"), "mine");
        EXPECT_EQ(users.Read("photos/car.png"), "png");
        EXPECT_FALSE(fs::is_symlink(upgrade));
    };

    {
        SCOPED_TRACE("a good package");
        linkToUsers();
        Offer("V9.00", Release("good"));
        ScriptedMessageBoxes boxes({IDNO});
        ASSERT_TRUE(RunRoad());
        ExpectOffered(boxes, "good");
        expectUsersFolderAsItWas();
        NextCase();
    }

    SCOPED_TRACE("a package that does not fit unpacked, then room");
    const std::string package = Release("good");
    uint64_t freeBytes = 10; // less than the package unpacks to
    ZipUnpackLimits smallDisk;
    smallDisk.freeSpace = [&freeBytes](const std::string&, uint64_t& free) {
        free = freeBytes;
        return true;
    };
    linkToUsers();
    Controller().SetUnpackLimits(smallDisk);
    Offer("V9.00", package);
    {
        ScriptedMessageBoxes boxes({IDYES});
        ASSERT_TRUE(RunRoad());
        EXPECT_EQ(m_page.Key(), L"DISK_FULL");
        EXPECT_TRUE(boxes.AskedBoxes().empty());
    }
    EXPECT_EQ(UpgradeFolderHolds(), KeptPackage());
    expectUsersFolderAsItWas();
    CUpgradeCtrl::Shutdown();
    m_page.Reset();

    freeBytes = 1024 * 1024;
    Controller().SetUnpackLimits(smallDisk);
    ScriptedMessageBoxes boxes({IDNO});
    ASSERT_TRUE(RunRoad());
    ExpectOffered(boxes, "good");
    expectUsersFolderAsItWas();
}

// A server that ignores ranges answers the resumed download with the whole
// file. When that file changed since the partial was fetched, and neither
// side has a validator to tell, the whole answer is written afresh (never
// joined to the partial's bytes) and the release is offered at that press.
TEST_F(UpgradeCtrlTest, AWholeAnswerToARangeRequestIsWrittenAfreshAndOffered)
{
    const std::string before = Release("A");
    const std::string changed = Release("B");
    ASSERT_EQ(before.size(), changed.size());
    Offer("V9.00", before);
    BreakOff(before.size() / 2);

    Offer("V9.00", changed);
    m_http.SetMode(HttpTestServer::Mode::IgnoreRange);
    ScriptedMessageBoxes boxes({IDNO});
    ASSERT_TRUE(RunRoad());
    ExpectOffered(boxes, "B");
    EXPECT_EQ(m_http.Requests().back().range, "bytes=" + std::to_string(before.size() / 2) + "-");
}

// A folder that cannot be written is named before anything is asked of the
// network: the data folder when the upgrade folder cannot be made in it, the
// upgrade folder when it stands but takes no file. Once writable, the next
// press gets the release.
TEST_F(UpgradeCtrlTest, AnUnwritableFolderIsNamedBeforeAnyRequest)
{
    struct Case {
        const char* what;
        std::string readOnly;
        bool upgradeStands; // the upgrade folder is there (a partial kept in it)
    } cases[] = {
        {"a read-only data folder", m_data.Path(), false},
        {"a read-only upgrade folder", m_data.Path() + "/Upgrade", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer("V9.00", Release("whole"));
        if (c.upgradeStands)
            BreakOff(Release("whole").size() / 2);
        else
            fs::remove_all(m_data.Path() + "/Upgrade");
        const int connections = m_server.Connections();
        const size_t requests = m_http.Requests().size();
        {
            ReadOnlyPath readOnly(c.readOnly);
            if (!readOnly.Made())
                GTEST_SKIP() << readOnly.Why();
            ASSERT_TRUE(RunRoad());
            EXPECT_EQ(m_page.Key(), L"UPDATE_FOLDER_NOT_WRITABLE");
            EXPECT_EQ(m_page.Values(), std::vector<std::wstring>{Utf8ToWide(c.readOnly)});
            EXPECT_EQ(m_page.Color(), kRed);
            EXPECT_FALSE(m_top.Locked());
            EXPECT_EQ(m_server.Connections(), connections) << "nothing asked of the server";
            EXPECT_EQ(m_http.Requests().size(), requests);
            CUpgradeCtrl::Shutdown();
            m_page.Reset();
        }
        ScriptedMessageBoxes boxes({IDNO});
        ASSERT_TRUE(RunRoad());
        ExpectOffered(boxes, "whole");
        NextCase();
    }
}
