// The self-update where it used to leave the user stuck or misled, with the
// real client against an update server and a package server on loopback:
// - a disk with room for the package but not for what it unpacks to (a small
//   file system of the scenario's own under the upgrade folder) says so, with
//   the room needed, before anything is unpacked; a disk that fills up while
//   the package unpacks says it is full too, not that the package is
//   damaged; either way no progress bar stays over the failure, nothing
//   half-unpacked stays, and the next press once there is room unpacks the
//   package kept without fetching it again;
// - something in the way of the partial download that the client cannot
//   remove is named, and once the user cleared it the next press takes the
//   release;
// - a whole partial of an older release (a run that ended before its rename)
//   is not offered as the newer release at the same address;
// - a data folder that cannot be written is named before anything is asked
//   of the servers;
// - a link at the upgrade folder to a folder of the user's is removed itself:
//   the release comes into a folder of the client's, the user's files stay.
// What the settings page said is read from the client's trace and looked at
// in grabs of its status text.
#include "AcceptanceTest.h"

#include "BRELK2Dlg.h"
#include "HttpTestServer.h"
#include "Image.h"
#include "NetTestServer.h"
#include "PageIds.h"
#include "PageSetup.h"
#include "ReadOnlyPath.h"
#include "SmallDisk.h"
#include "StuckPath.h"
#include "UpdateServerReplies.h"
#include "ZipFixtureWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPackagePath = "pkg/Teskaro_BrelkUpdate.zip";
constexpr int kStatusMs = 20000;

class UpdateRoadTest : public AcceptanceTest {
protected:
    // The update server offers `version` at the package server's address.
    void Offer(const std::string& version, const std::string& package)
    {
        http.SetFile(kPackagePath, package);
        server.SetReplies({VersionReply(true, {{version, http.Url(kPackagePath)}})});
    }
    // A package whose update program writes `text` into the marker file, and `more`.
    std::string Release(const std::string& text, const std::string& more = "") const
    {
        ZipFixtureWriter zip;
        zip.AddFile("install.sh", "#!/bin/sh\necho " + text + " > '" + marker + "'\n", 0755);
        if (!more.empty()) {
            ZipFixtureEntry entry;
            entry.name = "data/payload.bin";
            entry.data = more;
            entry.deflate = false;
            zip.Add(entry);
        }
        return zip.Bytes();
    }
    void StartProgram()
    {
        run.Write("data/Setup.ini",
                  "[config]\r\nServerIP=127.0.0.1\r\nServerPort=" + std::to_string(server.Port()) + "\r\n");
        StartSim();
        StartClient();
        ASSERT_TRUE(WaitForCarPage()) << Trace();
    }
    // Presses the upgrade button on the settings page, and waits for the status
    // the road ends with; the status text as traced.
    std::string PressUpgradeForStatus(const std::string& startsWith)
    {
        const size_t before = TraceCount("update status: " + startsWith);
        constexpr int kSettingsTab = 2;
        Tap(twin->MainTab(kSettingsTab));
        if (!WaitForTrace("page " + std::to_string(kPageSetup) + " shown"))
            return {};
        // The button comes back a moment after the last road's end: pressed
        // again while the status has not come.
        for (int i = 0; i < 5 && TraceCount("update status: " + startsWith) == before; ++i) {
            ClickClient(twin->PageControl(CPageSetup::kUpgradeId));
            MoveAway();
            WaitForTrace("update status: " + startsWith, before + 1, kStatusMs / 5);
        }
        const std::vector<std::string> lines = LinesWith(Trace(), "update status: " + startsWith);
        return lines.size() > before ? lines.back().substr(lines.back().find("update status: ") + 15) : std::string();
    }
    // Where a control of the settings page stands, as the screen shows it, saved under the name.
    std::unique_ptr<Image> GrabPageControl(int id, const std::string& name)
    {
        // The twin shows its own (empty or hidden) control, to tell where the client's is.
        auto* page = dynamic_cast<CPageSetup*>(twin->Dialog().GetCurrentPage());
        Wnd* control = page ? page->GetDlgItem(id) : nullptr;
        if (!control)
            return nullptr;
        control->ShowWindow(SW_SHOW);
        const CRect rect = twin->PageControl(id);
        if (rect.IsRectEmpty())
            return nullptr;
        auto shot = GrabSettled(rect);
        if (shot)
            SaveGrab(*shot, name);
        return shot;
    }
    // The status text's red pixels.
    int GrabStatus(const std::string& name)
    {
        const auto shot = GrabPageControl(CPageSetup::kStatusTextId, name);
        return shot ? RedPixels(*shot) : 0;
    }
    // Pixels of the progress bar's colour where the bar stands (none once it
    // has gone); -1 when it cannot be grabbed.
    int GrabProgressBar(const std::string& name)
    {
        const auto shot = GrabPageControl(CPageSetup::kProgressBarId, name);
        if (!shot)
            return -1;
        int n = 0;
        for (int row = 0; row < shot->GetHeight(); ++row)
            for (int col = 0; col < shot->GetWidth(); ++col)
                n += IsBarColour(shot->GetPixel(col, row).GetValue()) ? 1 : 0;
        return n;
    }
    // The bar's fill: COLORREF 0xE7A610, red 0x10, green 0xA6, blue 0xE7.
    static bool IsBarColour(uint32_t argb)
    {
        const auto near = [](uint32_t value, uint32_t target) { return value + 24 >= target && value <= target + 24; };
        return near((argb >> 16) & 0xFF, 0x10) && near((argb >> 8) & 0xFF, 0xA6) && near(argb & 0xFF, 0xE7);
    }
    // What a disk that took no more of the package leaves: the package as a
    // whole partial download and its record, nothing unpacked, no question,
    // no bar over the failure; the page as it shows then.
    void ExpectOnlyThePackageKept(const std::string& package, const std::string& grab)
    {
        EXPECT_EQ(GrabProgressBar(grab + "-bar"), 0) << "no progress over the failure";
        SaveSettledGrab("settings-page-" + grab);
        EXPECT_EQ(IsUpdate(), 0);
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(run.File("data/Upgrade")))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"Teskaro_BrelkUpdate.zip.tmp", "Teskaro_BrelkUpdate.zip.tmp.origin"}));
        EXPECT_EQ(fs::file_size(run.File("data/Upgrade/Teskaro_BrelkUpdate.zip.tmp")), package.size());
        EXPECT_TRUE(OtherWindows().empty()) << "no question";
    }
    // The update server offers the package, the upgrade folder is a small
    // disk of the options given, the program runs. Empty, or why the disk
    // cannot be made.
    std::string StartOnSmallDisk(const std::string& package, const std::string& options)
    {
        Offer("V9.00", package);
        disk = std::make_unique<SmallDisk>(run.File("data/Upgrade"), options);
        if (!disk->Mounted())
            return disk->Why();
        StartProgram();
        return {};
    }
    // Once the user made room, the next press unpacks the package kept
    // without fetching it again, and asks; No leaves the update ready.
    void ExpectTheNextPressTakesThePackageKept(const std::string& package, const std::string& grab)
    {
        ASSERT_TRUE(disk->Remount("size=4m"));
        const size_t fetched = http.Requests().size();
        const std::vector<XSession::Window> question = PressUpgradeAndWaitForQuestion();
        ASSERT_FALSE(question.empty()) << Trace();
        if (!grab.empty())
            SaveWindowGrab(question.front(), grab);
        x.MoveTo(Centre(question.front().rect));
        Key("n");
        ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, 10000)) << Trace();
        EXPECT_EQ(IsUpdate(), 1);
        EXPECT_NE(ReadFile(run.File("data/Upgrade/Teskaro_BrelkUpdate")).find("echo new "), std::string::npos);
        ASSERT_EQ(http.Requests().size(), fetched + 1);
        EXPECT_EQ(http.Requests().back().range, "bytes=" + std::to_string(package.size()) + "-")
            << "asked only whether it is the same file";
    }
    // A press takes the release and asks to restart; No leaves the update ready.
    void ExpectThePressAsksAndNoLeavesTheUpdateReady()
    {
        const std::vector<XSession::Window> question = PressUpgradeAndWaitForQuestion();
        ASSERT_FALSE(question.empty()) << Trace();
        x.MoveTo(Centre(question.front().rect));
        Key("n");
        ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, 10000)) << Trace();
        EXPECT_EQ(IsUpdate(), 1);
    }
    int IsUpdate() const
    {
        const std::string setup = ReadFile(data + "/Setup.ini");
        return setup.find("IsUpdate=1") != std::string::npos ? 1 : 0;
    }

    NetTestServer server;
    HttpTestServer http;
    const std::string marker = run.File("update-program-ran");
    std::unique_ptr<SmallDisk> disk;
};

} // namespace

TEST_F(UpdateRoadTest, APackageWithRoomToComeButNotToUnpackSaysDiskFullAndTheNextPressWithRoomTakesIt)
{
    // 384 KiB that do not shrink: the package fits the disk, what it unpacks to beside it does not.
    const std::string package = Release("new", ZipFixtureWriter::Noise(384 * 1024, 11));
    if (const std::string why = StartOnSmallDisk(package, "size=512k"); !why.empty())
        GTEST_SKIP() << why;

    const std::string status = PressUpgradeForStatus("Not enough free disk space");
    ASSERT_FALSE(status.empty()) << Trace();
    // The room the next press needs (what the package kept unpacks to) against what is free.
    unsigned needed = 0;
    unsigned free = 0;
    ASSERT_EQ(std::sscanf(status.c_str(), "Not enough free disk space for the update: it needs %u KB, %u KB are free",
                          &needed, &free),
              2)
        << status;
    EXPECT_GE(needed, 384u);
    EXPECT_LT(needed, 2 * 384u);
    EXPECT_LT(free, needed);
    EXPECT_NE(status.find("Free some space and press Check for Updates again (red)"), std::string::npos) << status;
    EXPECT_GT(GrabStatus("disk-full"), 0);
    ExpectOnlyThePackageKept(package, "disk-full");

    ExpectTheNextPressTakesThePackageKept(package, "restart-question");
}

// The bytes the package announces fit; the pages its many small files take
// on the disk do not, and the disk fills up half way through the unpacking.
// Figures would show room enough: the sentence says the disk is full without them.
TEST_F(UpdateRoadTest, ADiskThatFillsUpWhileThePackageUnpacksSaysSoAndTheNextPressWithRoomTakesThePackageKept)
{
    ZipFixtureWriter zip;
    zip.AddFile("install.sh", "#!/bin/sh\necho new > '" + marker + "'\n", 0755);
    for (int i = 0; i < 60; ++i)
        zip.AddFile("data/" + std::to_string(i) + ".bin", ZipFixtureWriter::Noise(2000, i));
    const std::string package = zip.Bytes();
    if (const std::string why = StartOnSmallDisk(package, "size=256k"); !why.empty())
        GTEST_SKIP() << why;

    const std::string status = PressUpgradeForStatus("Not enough free disk space");
    EXPECT_EQ(status,
              "Not enough free disk space for the update. Free some space and press Check for Updates again (red)")
        << Trace();
    EXPECT_EQ(TraceCount("update status: The update package is damaged"), 0u);
    EXPECT_GT(GrabStatus("disk-filled"), 0);
    ExpectOnlyThePackageKept(package, "disk-filled");

    ExpectTheNextPressTakesThePackageKept(package, "");
}

TEST_F(UpdateRoadTest, APartialDownloadThatCannotBeRemovedIsNamedAndOnceClearedTheNextPressTakesTheRelease)
{
    Offer("V9.00", Release("new"));
    const std::string tmp = run.File("data/Upgrade/Teskaro_BrelkUpdate.zip.tmp");
    StuckPath stuck(tmp);
    if (!stuck.Made())
        GTEST_SKIP() << stuck.Why();
    StartProgram();

    const std::string status = PressUpgradeForStatus("The update cannot be saved at ");
    EXPECT_EQ(status, "The update cannot be saved at " + tmp +
                          ": remove what is there or make the folder writable, then press Check for Updates "
                          "again (red)")
        << Trace();
    EXPECT_GT(GrabStatus("path-in-the-way"), 0);
    SaveSettledGrab("settings-page-path-in-the-way");
    EXPECT_TRUE(http.Requests().empty()) << "nothing asked of the network";

    stuck.Release();
    ExpectThePressAsksAndNoLeavesTheUpdateReady();
}

TEST_F(UpdateRoadTest, AWholePartialOfAnOlderReleaseIsNotOfferedAsTheNewerOne)
{
    const std::string older = Release("A");
    const std::string newer = Release("B");
    ASSERT_EQ(older.size(), newer.size());
    Offer("V9.00", older);
    http.SetMode(HttpTestServer::Mode::ShortBody);
    http.SetShortLength(older.size() / 2);
    StartProgram();
    const std::string status = PressUpgradeForStatus("The update could not be downloaded");
    EXPECT_FALSE(status.empty()) << Trace();
    // The run ended after the last byte, before the rename.
    const std::string tmp = run.File("data/Upgrade/Teskaro_BrelkUpdate.zip.tmp");
    ASSERT_EQ(fs::file_size(tmp), older.size() / 2);
    std::ofstream(tmp, std::ios::binary | std::ios::app) << older.substr(older.size() / 2);

    // The server now offers the newer release at the same address, of the same length.
    http.SetMode(HttpTestServer::Mode::Normal);
    Offer("V9.10", newer);
    const size_t fetched = http.Requests().size();
    const std::vector<XSession::Window> question = PressUpgradeAndWaitForQuestion();
    ASSERT_FALSE(question.empty()) << Trace();
    ASSERT_EQ(http.Requests().size(), fetched + 1);
    EXPECT_EQ(http.Requests().back().range, "") << "fetched whole";
    // Yes: the newer release's update program runs, and the client ends.
    x.MoveTo(Centre(question.front().rect));
    Key("Return");
    ASSERT_TRUE(WaitForFileText(marker, "B")) << Trace();
    EXPECT_EQ(ReadFile(marker), "B\n");
    EXPECT_EQ(client.WaitForExit(20000), 0) << Trace();
}

TEST_F(UpdateRoadTest, AReadOnlyDataFolderIsNamedBeforeAnythingIsAskedAndOnceWritableTheNextPressTakesTheRelease)
{
    Offer("V9.00", Release("new"));
    StartProgram();
    fs::remove_all(run.File("data/Upgrade"));
    std::string status;
    {
        ReadOnlyPath readOnly(data);
        if (!readOnly.Made())
            GTEST_SKIP() << readOnly.Why();
        status = PressUpgradeForStatus("The update cannot be saved");
        EXPECT_GT(GrabStatus("folder-not-writable"), 0);
        SaveSettledGrab("settings-page-folder-not-writable");
    }
    EXPECT_EQ(status, "The update cannot be saved: the folder " + data +
                          " cannot be written. Make it writable, then press Check for Updates again (red)")
        << Trace();
    EXPECT_EQ(server.Connections(), 0) << "nothing asked of the update server";
    EXPECT_TRUE(http.Requests().empty());

    ExpectThePressAsksAndNoLeavesTheUpdateReady();
}

TEST_F(UpdateRoadTest, ALinkAtTheUpgradeFolderLeavesTheUsersFolderAsItWas)
{
    run.Write("users-folder/letter.txt", "mine");
    fs::create_directories(data);
    fs::create_directory_symlink(run.File("users-folder"), run.File("data/Upgrade"));
    Offer("V9.00", Release("new"));
    StartProgram();

    ExpectThePressAsksAndNoLeavesTheUpdateReady();
    EXPECT_FALSE(fs::is_symlink(run.File("data/Upgrade")));
    EXPECT_NE(ReadFile(run.File("data/Upgrade/Teskaro_BrelkUpdate")).find("echo new "), std::string::npos);
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(run.File("users-folder")))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"letter.txt"});
    EXPECT_EQ(ReadFile(run.File("users-folder/letter.txt")), "mine");
}
