// The self-update where it used to leave the user stuck or misled, with the
// real client against an update server and a package server on loopback:
// - a disk with room for the package but not for what it unpacks to (a small
//   file system of the scenario's own under the upgrade folder) says so, with
//   the room needed, and the next press once there is room takes the release;
// - something in the way of the partial download that the client cannot
//   remove is named, and once the user cleared it the next press takes the
//   release;
// - a whole partial of an older release (a run that ended before its rename)
//   is not offered as the newer release at the same address.
// What the settings page said is read from the client's trace and looked at
// in grabs of its status text.
#include "AcceptanceTest.h"

#include "BRELK2Dlg.h"
#include "HttpTestServer.h"
#include "Image.h"
#include "NetTestServer.h"
#include "PageIds.h"
#include "PageSetup.h"
#include "SmallDisk.h"
#include "StuckPath.h"
#include "UpdateServerReplies.h"
#include "ZipFixtureWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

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
    // The status text as the screen shows it, saved under the name; its red pixels.
    int GrabStatus(const std::string& name)
    {
        // The twin shows its own (empty) status text, to tell where the client's is.
        auto* page = dynamic_cast<CPageSetup*>(twin->Dialog().GetCurrentPage());
        if (!page || !page->GetStatusText())
            return 0;
        page->GetStatusText()->ShowWindow(SW_SHOW);
        const CRect rect = twin->PageControl(CPageSetup::kStatusTextId);
        if (rect.IsRectEmpty())
            return 0;
        auto shot = GrabSettled(rect);
        if (!shot)
            return 0;
        SaveGrab(*shot, name);
        return RedPixels(*shot);
    }
    int IsUpdate() const
    {
        const std::string setup = ReadFile(data + "/Setup.ini");
        return setup.find("IsUpdate=1") != std::string::npos ? 1 : 0;
    }

    NetTestServer server;
    HttpTestServer http;
    const std::string marker = run.File("update-program-ran");
};

} // namespace

TEST_F(UpdateRoadTest, APackageWithRoomToComeButNotToUnpackSaysDiskFullAndTheNextPressWithRoomTakesIt)
{
    // 384 KiB that do not shrink: the package fits the disk, what it unpacks to beside it does not.
    const std::string package = Release("new", ZipFixtureWriter::Noise(384 * 1024, 11));
    Offer("V9.00", package);
    SmallDisk disk(run.File("data/Upgrade"), "size=512k");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    StartProgram();

    const std::string status = PressUpgradeForStatus("Not enough free disk space");
    ASSERT_FALSE(status.empty()) << Trace();
    // The room the next press needs (the package and what it unpacks to) against what is free.
    unsigned needed = 0;
    unsigned free = 0;
    ASSERT_EQ(std::sscanf(status.c_str(), "Not enough free disk space for the update: it needs %u KB, %u KB are free",
                          &needed, &free),
              2)
        << status;
    EXPECT_GE(needed, 2 * 384u);
    EXPECT_LE(free, 512u);
    EXPECT_LT(free, needed);
    EXPECT_NE(status.find("Free some space and press Check for Updates again (red)"), std::string::npos) << status;
    EXPECT_GT(GrabStatus("disk-full"), 0);
    SaveSettledGrab("settings-page-disk-full");
    EXPECT_EQ(IsUpdate(), 0);
    EXPECT_TRUE(fs::is_empty(run.File("data/Upgrade"))) << "nothing unpacked, nothing kept";
    EXPECT_TRUE(OtherWindows().empty()) << "no question";

    // The user makes room; the next press takes the release.
    ASSERT_TRUE(disk.Remount("size=4m"));
    const std::vector<XSession::Window> question = PressUpgradeAndWaitForQuestion();
    ASSERT_FALSE(question.empty()) << Trace();
    SaveWindowGrab(question.front(), "restart-question");
    x.MoveTo(Centre(question.front().rect));
    Key("n");
    ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, 10000)) << Trace();
    EXPECT_EQ(IsUpdate(), 1);
    EXPECT_NE(ReadFile(run.File("data/Upgrade/Teskaro_BrelkUpdate")).find("echo new "), std::string::npos);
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
    const std::vector<XSession::Window> question = PressUpgradeAndWaitForQuestion();
    ASSERT_FALSE(question.empty()) << Trace();
    x.MoveTo(Centre(question.front().rect));
    Key("n");
    ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, 10000)) << Trace();
    EXPECT_EQ(IsUpdate(), 1);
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
