// The Brelk's firmware upgrade against the simulated Brelk's loader,
// in-process on the virtual clock, with catalogs from the catalog writer.
#include "BrelkUpgrade.h"
#include "AppMessages.h"
#include "BrelkUpgradeDlg.h"
#include "CatalogWriter.h"
#include "CodePage.h"
#include "Graphics.h"
#include "Image.h"
#include "Language.h"
#include "MainDialogFixture.h"
#include "SetupFile.h"
#include "SimBrelk.h"
#include "UiThread.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

constexpr uint8_t kEnterLoader = 0xCF;
constexpr uint8_t kFinish = 0xC3;
constexpr uint8_t kRestart = 0xC4;
constexpr uint8_t kVersionQuery = 0xC8;

std::string GrabPath(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Bytes of an image that no two blocks share.
std::string ImageOf(size_t size)
{
    std::string image(size, '\0');
    for (size_t i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 7 + i / 2048 * 13 + 3) & 0xFF);
    return image;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

int Count(const std::vector<uint8_t>& commands, uint8_t command)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

class BrelkUpgradeTest : public MainDialogTest {
protected:
    void SetUp() override
    {
        MainDialogTest::SetUp();
        ASSERT_EQ(GetLanguageManager().LoadLanguage(L"EN"), 0);
        ports = std::make_unique<TestPorts>(3);
    }
    void TearDown() override
    {
        ports.reset();
        MainDialogTest::TearDown();
    }

    // A catalog whose "brelk.bin" holds the image.
    std::string Catalog(const std::string& image)
    {
        CatalogWriter writer;
        writer.AddMember(ComposeSourceKey("brelk.bin"), image, "firmware.dat");
        const std::string path = folder.File("catalog.data");
        EXPECT_TRUE(writer.Write(path));
        return path;
    }

    // The main window over that catalog, its first contact made.
    std::unique_ptr<CBRELK2Dlg> Window(const std::string& catalog)
    {
        auto dlg = MakeDialog();
        dlg->GetUpgrade().SetCatalogPath(catalog);
        const CSize size = dlg->GetWindowSize();
        EXPECT_TRUE(dlg->Create(nullptr, CRect(0, 0, size.cx, size.cy), 0, WS_POPUP));
        EXPECT_TRUE(ShowAndWait(*dlg));
        return dlg;
    }

    // The texts of the message boxes shown, from the `from`th on.
    std::vector<std::wstring> Boxes(size_t from = 0) const
    {
        std::vector<std::wstring> texts;
        const auto asked = boxes.AskedBoxes();
        for (size_t i = from; i < asked.size(); ++i)
            texts.push_back(asked[i].text);
        return texts;
    }

    static std::wstring Text(const wchar_t* key) { return GetLanguageManager().GetText(key); }

    std::wstring StoredBrelkVersion() const
    {
        std::wstring value;
        ReadSetupString(value, Utf8ToWide(data.Folder().File("Setup.ini")), L"Config", L"BrelkVersion");
        return value;
    }

    // The window is as it was before the upgrade: enabled, no progress
    // window, no image held.
    static void ExpectPutBack(CBRELK2Dlg& dlg)
    {
        EXPECT_TRUE(dlg.IsWindowEnabled());
        EXPECT_EQ(dlg.GetUpgrade().GetWindow(), nullptr);
        EXPECT_TRUE(dlg.GetUpgrade().GetImage().empty());
        EXPECT_FALSE(dlg.GetUpgrade().IsRunning());
        EXPECT_FALSE(dlg.IsUpgradeRunning());
        EXPECT_FALSE(dlg.IgnoresDeviceChanges());
    }

    VirtualClock clock;
    ScriptedMessageBoxes boxes;
    TempFolder folder;
    std::unique_ptr<TestPorts> ports;
};

TEST_F(BrelkUpgradeTest, EveryBlockGoesToItsAddressAndTheBrelkComesBackWithTheNewVersion)
{
    const struct {
        size_t size;
        std::vector<std::pair<uint32_t, uint16_t>> headers; // address, data frame length
        std::vector<std::wstring> progress;
    } cases[] = {
        {4096, {{0x08004000, 2054}, {0x08004800, 2054}}, {L"Brelk upgrading......0%", L"Brelk upgrading......50%"}},
        {4097,
         {{0x08004000, 2054}, {0x08004800, 2054}, {0x08005000, 7}},
         {L"Brelk upgrading......0%", L"Brelk upgrading......33%", L"Brelk upgrading......66%"}},
        {2048, {{0x08004000, 2054}}, {L"Brelk upgrading......0%"}},
        {1, {{0x08004000, 7}}, {L"Brelk upgrading......0%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SimBrelk brelk(3);
        const std::string image = ImageOf(c.size);
        auto dlg = Window(Catalog(image));
        std::vector<std::wstring> progress;
        for (size_t block = 0; block < c.headers.size(); ++block)
            brelk.loader.OnBlock(static_cast<int>(block),
                                 [&] { progress.push_back(dlg->GetUpgrade().GetWindow()->GetStatusText()); });
        brelk.sim.SetVersion(std::string("V6.10\0", 6));
        const size_t before = brelk.sim.Commands().size();

        EXPECT_EQ(dlg->UpgradeBrelk(), 1);

        std::vector<std::pair<uint32_t, uint16_t>> headers;
        for (const auto& h : brelk.loader.Headers())
            headers.emplace_back(h.address, h.frameLength);
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(brelk.loader.Flash(), Bytes(image));
        const std::vector<uint8_t> all = brelk.sim.Commands();
        std::vector<uint8_t> commands(all.begin() + static_cast<long>(before), all.end());
        std::vector<uint8_t> expected = {kEnterLoader, 0xC9, 0xC0, 0xC2};
        expected.insert(expected.end(), c.headers.size(), 0xC1);
        expected.insert(expected.end(), {kFinish, kRestart, kVersionQuery});
        EXPECT_EQ(commands, expected);
        EXPECT_EQ(brelk.sim.Version(), std::string("V6.11\0", 6));
        EXPECT_TRUE(Boxes().empty());
        ExpectPutBack(*dlg);
        dlg->DestroyWindow();
    }
}

TEST_F(BrelkUpgradeTest, ADataBlockIsTriedThreeTimes)
{
    const struct {
        int failures;
        int result;
        size_t headers;
    } cases[] = {
        {2, 1, 4}, // block 0 once, block 1 three times
        {3, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        SimBrelk brelk(3);
        auto dlg = Window(Catalog(ImageOf(4096)));
        const size_t asked = boxes.AskedBoxes().size();
        brelk.loader.FailBlockData(1, c.failures);
        EXPECT_EQ(dlg->UpgradeBrelk(), c.result);
        EXPECT_EQ(brelk.loader.Headers().size(), c.headers);
        EXPECT_EQ(brelk.loader.DataFramesRefused(), c.failures);
        const std::vector<std::wstring> shown = Boxes(asked);
        if (c.result == 1)
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, std::vector<std::wstring>{Text(L"UPGRADEERRPR")});
        EXPECT_EQ(Count(brelk.sim.Commands(), kFinish), c.result);
        ExpectPutBack(*dlg);
        dlg->DestroyWindow();
    }
}

TEST_F(BrelkUpgradeTest, AHeaderAnsweredWithAnotherCodeEndsTheTransferAtOnce)
{
    SimBrelk brelk(3);
    auto dlg = Window(Catalog(ImageOf(8192)));
    brelk.loader.SetHeaderReply(0x83);
    EXPECT_EQ(dlg->UpgradeBrelk(), 0);
    EXPECT_EQ(brelk.loader.Headers().size(), 1u);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(L"UPGRADEERRPR")});
    EXPECT_EQ(Count(brelk.sim.Commands(), kFinish), 0);
    EXPECT_EQ(Count(brelk.sim.Commands(), kRestart), 0);
    ExpectPutBack(*dlg);
    dlg->DestroyWindow();
}

TEST_F(BrelkUpgradeTest, TheFinishAndTheRestartDecide)
{
    const struct {
        const char* what;
        uint8_t finishReply;  // 0: as the transfer went (85)
        const char* firmware; // what the Brelk runs after C4
        bool silentAfterRestart;
        int result;
        int restarts;
    } cases[] = {
        {"finished, V6.11", 0, "V6.11", false, 1, 1},
        {"another finish answer, V6.11", 0x86, "V6.11", false, 1, 1},
        {"finish refused", 0xE0, "V6.11", false, 0, 0},
        {"silent after the restart", 0, "V6.11", true, 0, 1},
        {"still another version", 0, "V6.10", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimBrelk brelk(3);
        auto dlg = Window(Catalog(ImageOf(5000)));
        const size_t asked = boxes.AskedBoxes().size();
        brelk.loader.SetFinishReply(c.finishReply);
        brelk.loader.SetFirmwareVersion(c.firmware);
        brelk.loader.SetSilentAfterRestart(c.silentAfterRestart);
        EXPECT_EQ(dlg->UpgradeBrelk(), c.result);
        EXPECT_EQ(Count(brelk.sim.Commands(), kRestart), c.restarts);
        const std::vector<std::wstring> shown = Boxes(asked);
        if (c.result == 1)
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, std::vector<std::wstring>{Text(L"UPGRADEERRPR")});
        ExpectPutBack(*dlg);
        dlg->DestroyWindow();
    }
}

TEST_F(BrelkUpgradeTest, RepliesSplitAcrossTwoReadsAreWholeReplies)
{
    SimBrelk brelk(3);
    auto dlg = Window(Catalog(ImageOf(6000)));
    brelk.loader.SplitReplies(true);
    EXPECT_EQ(dlg->UpgradeBrelk(), 1);
    EXPECT_EQ(brelk.loader.Headers().size(), 3u);
    EXPECT_EQ(brelk.loader.DataFramesRefused(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BrelkUpgradeTest, AnUnplugInTheMiddleFailsAndGivesTheWindowBack)
{
    SimBrelk brelk(3);
    auto dlg = Window(Catalog(ImageOf(10000)));
    brelk.loader.OnBlock(2, [&] {
        brelk.port.Unplug(true);
        ports->ListBrelkAt(0);
    });
    // While the failure is said, no progress stands beside it.
    std::vector<bool> progressWhileSaid;
    boxes.whileOpen = [&](const ScriptedMessageBoxes::Asked&) {
        const CBrelkUpgradeDlg* progress = dlg->GetUpgrade().GetWindow();
        progressWhileSaid.push_back(progress && progress->IsWindowVisible());
    };
    EXPECT_EQ(dlg->UpgradeBrelk(), 0);
    boxes.whileOpen = nullptr;
    EXPECT_EQ(progressWhileSaid, std::vector<bool>{false});
    // The user reads that the Brelk was pulled, not that the upgrade failed of itself.
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(L"BRELK_UNPLUGGED_UPGRADE")});
    EXPECT_EQ(dlg->BrelkUpgradeFailure(), UpgradeFailure::Unplugged);
    EXPECT_EQ(brelk.loader.Headers().size(), 3u);
    EXPECT_TRUE(brelk.loader.InLoader());
    ExpectPutBack(*dlg);
    dlg->DestroyWindow();
}

// The line hangs up under a block: the progress goes at once, not after the
// waits of writes that can no longer arrive (it stood at 60 % for seconds).
TEST_F(BrelkUpgradeTest, TheProgressGoesAsSoonAsTheUpgradeHasLostItsBrelk)
{
    const struct {
        const char* what;
        bool underTheData; // else before the header's answer
    } cases[] = {
        {"cut before the header is answered", false},
        {"cut as the block's data goes out", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimBrelk brelk(3);
        ports->ListBrelkAt(3);
        auto dlg = Window(Catalog(ImageOf(10000)));
        const size_t asked = boxes.AskedBoxes().size();
        uint32_t unpluggedAt = 0;
        brelk.loader.OnBlock(2, [&] {
            if (c.underTheData)
                brelk.port.UnplugAtWriteOf(SimBrelkLoader::kBlockSize);
            else
                brelk.port.Unplug(true);
            ports->ListBrelkAt(0);
            unpluggedAt = clock.GetTickCount();
        });
        // The first look at the device map after the unplug is the failure's own.
        std::optional<uint32_t> firstLookAt;
        bool progressAtFirstLook = true;
        ports->OnLook([&] {
            if (!unpluggedAt || firstLookAt)
                return;
            firstLookAt = clock.GetTickCount();
            const CBrelkUpgradeDlg* progress = dlg->GetUpgrade().GetWindow();
            progressAtFirstLook = progress && CallOnUiThread([&] { return progress->IsWindowVisible(); });
        });
        EXPECT_EQ(dlg->UpgradeBrelk(), 0);
        ports->OnLook(nullptr);
        ASSERT_TRUE(firstLookAt);
        EXPECT_EQ(*firstLookAt - unpluggedAt, 0u);
        EXPECT_FALSE(progressAtFirstLook);
        EXPECT_EQ(Boxes(asked), std::vector<std::wstring>{Text(L"BRELK_UNPLUGGED_UPGRADE")});
        ExpectPutBack(*dlg);
        dlg->DestroyWindow();
    }
}

TEST_F(BrelkUpgradeTest, AnImageThatCannotBeReadLeavesTheBrelkUntouched)
{
    // The program's own file is what is wrong: the user is told to install
    // it again, not to plug the Brelk in again (which repeats the failure).
    const struct {
        const char* what;
        bool member;
    } cases[] = {
        {"no brelk.bin", false},
        // The catalog refuses an empty member: there is no block to write.
        {"an empty brelk.bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessageBoxes asked;
        SimBrelk brelk(3);
        CatalogWriter writer;
        if (c.member)
            writer.AddMember(ComposeSourceKey("brelk.bin"), "", "firmware.dat");
        writer.AddMember(ComposeSourceKey("other.bin"), "x", "firmware.dat");
        const std::string catalog = folder.File("catalog.data");
        ASSERT_TRUE(writer.Write(catalog));
        auto dlg = Window(catalog);
        brelk.port.ClearWritten();
        EXPECT_EQ(dlg->UpgradeBrelk(), 0);
        std::vector<std::wstring> texts;
        for (const auto& box : asked.AskedBoxes())
            texts.push_back(box.text);
        EXPECT_EQ(texts, std::vector<std::wstring>{Text(L"BRELK_FIRMWARE_MISSING")});
        EXPECT_EQ(dlg->BrelkUpgradeFailure(), UpgradeFailure::ImageMissing);
        EXPECT_EQ(dlg->GetUpgrade().FailuresInARow(), 0);
        EXPECT_TRUE(brelk.port.Written().empty());
        ExpectPutBack(*dlg);
        dlg->DestroyWindow();
    }
}

TEST_F(BrelkUpgradeTest, TheBrelkIsLookedForAnewAfterEachRestart)
{
    SimBrelk brelk(3);
    brelk.port.Install(0); // opens under whatever number it is asked for
    auto dlg = Window(Catalog(ImageOf(3000)));
    // Back from its restart into the loader it is another port.
    brelk.loader.SetRestartObserver([&](SimBrelkLoader::Restart restart) {
        ports->ListBrelkAt(restart == SimBrelkLoader::Restart::IntoLoader ? 5 : 6);
    });
    EXPECT_EQ(dlg->UpgradeBrelk(), 1);
    EXPECT_EQ(brelk.port.LastComNumber(), 6);
    EXPECT_EQ(g_nBrelkPort, 6);
    EXPECT_EQ(brelk.loader.Headers().size(), 2u);
}

TEST_F(BrelkUpgradeTest, WhileItRunsTheWindowsShowItAndNothingInterrupts)
{
    SimBrelk brelk(3);
    auto dlg = Window(Catalog(ImageOf(10000)));
    ASSERT_EQ(dlg->GetConnectState(), 1);
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    bool flags = false, mainDisabled = false, progressShown = false, stillOpen = false, stillThere = false;
    bool actionsKept = false;
    std::wstring status;
    int opensBefore = 0;
    StubPage* page = static_cast<StubPage*>(dlg->GetCurrentPage());
    ASSERT_TRUE(page);
    const std::string png = GrabPath("brelk-upgrade-window.png");
    brelk.loader.OnBlock(2, [&] {
        CBrelkUpgradeDlg* window = dlg->GetUpgrade().GetWindow();
        CallOnUiThread([&] {
            flags = dlg->IsUpgradeRunning() && dlg->IgnoresDeviceChanges();
            mainDisabled = !dlg->IsWindowEnabled();
            progressShown = window && window->IsWindowVisible();
            opensBefore = brelk.port.OpenCount();
            // A device change meanwhile closes nothing; closing the window is refused.
            dlg->SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
            dlg->SendMessage(WM_CLOSE);
            stillOpen = brelk.port.OpenCount() == opensBefore && g_bSerialOpen;
            stillThere = dlg->IsCreated();
            // Nor does it give the page its actions back while the upgrade runs.
            actionsKept = page->actionsEnabled == 0;
        });
        status = window->GetStatusText();
        EXPECT_TRUE(GrabWindowToPng(*window, png));
    });
    // The Brelk arrives with another version: the one automatic upgrade.
    dlg->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    EXPECT_TRUE(flags);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(stillThere);
    EXPECT_TRUE(actionsKept);
    EXPECT_EQ(status, L"Brelk upgrading......40%");
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"The Brelk is being upgraded. Please wait until it has finished."});
    EXPECT_EQ(StoredBrelkVersion(), L"V6.11");
    EXPECT_EQ(dlg->GetDevicePresence().GetStatusKey(), L"CONNECTED");
    ExpectPutBack(*dlg);
    auto grabbed = Image::FromFile(png);
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->GetWidth(), 420);
    std::printf("upgrade window grabbed to %s\n", png.c_str());
    dlg->DestroyWindow();
}

TEST_F(BrelkUpgradeTest, AtStartTheWindowsAreUpBeforeTheBrelkIsTouched)
{
    SimBrelk brelk(3);
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    bool mainShown = false, progressShown = false;
    brelk.loader.OnBlock(0, [&] {
        // The window made while it runs is the main window.
        Wnd* main = GetMainWindow();
        CBRELK2Dlg* dlg = static_cast<CBRELK2Dlg*>(main);
        CallOnUiThread([&] {
            mainShown = dlg && dlg->IsWindowVisible();
            progressShown = dlg && dlg->GetUpgrade().GetWindow() && dlg->GetUpgrade().GetWindow()->IsWindowVisible();
        });
    });
    auto dlg = Window(Catalog(ImageOf(4096)));
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(StoredBrelkVersion(), L"V6.11");
    EXPECT_EQ(dlg->GetConnectState(), 1);
    EXPECT_EQ(Count(brelk.sim.Commands(), kEnterLoader), 1);
    ExpectPutBack(*dlg);
    dlg->DestroyWindow();
}

// Every line of every text the upgrade window shows is seen whole, in English
// and in German: the ink of each text in its status area is all the ink the
// text has when drawn with room to spare, none of it strays out of the area,
// and the warning below is whole too. The German end of the upgrade takes two
// lines (it lost its second one in an area of one).
TEST_F(BrelkUpgradeTest, TheWindowShowsEveryLineOfEveryTextInEnglishAndGerman)
{
    // The window's status ink (grey) and warning ink (red) over its light face.
    auto greyInk = [](uint32_t p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return std::max({r, g, b}) < 170 && std::max({r, g, b}) - std::min({r, g, b}) < 40;
    };
    auto redInk = [](uint32_t p) { return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 150; };
    auto count = [](const Image& image, const CRect& in, const std::function<bool(uint32_t)>& ink) {
        int n = 0;
        for (int y = std::max(0, int(in.top)); y < std::min(image.GetHeight(), int(in.bottom)); ++y)
            for (int x = std::max(0, int(in.left)); x < std::min(image.GetWidth(), int(in.right)); ++x)
                n += ink(image.GetPixel(x, y).GetValue()) ? 1 : 0;
        return n;
    };
    // Rows of ink separated by empty rows: the text's lines.
    auto lines = [&](const Image& image, const CRect& in) {
        int n = 0;
        bool inLine = false;
        for (int y = in.top; y < in.bottom; ++y) {
            const bool ink = count(image, CRect(in.left, y, in.right, y + 1), greyInk) > 0;
            n += ink && !inLine ? 1 : 0;
            inLine = ink;
        }
        return n;
    };
    // A text drawn as the window draws it, with room for any number of lines.
    static constexpr int kRoom = 400;
    auto drawnFree = [](const std::wstring& text, const Font& font, Color ink, int width) {
        auto image = std::make_unique<Image>(width, kRoom, Color(0xFFF0F0F0));
        Graphics g(*image);
        g.DrawString(text, font, ink, RectF(0, 0, float(width), float(kRoom)),
                     StringFormat(StringAlignmentNear, StringAlignmentNear));
        return image;
    };
    const struct {
        const wchar_t* language;
        int endLines; // of the end of the upgrade
    } cases[] = {{L"EN", 1}, {L"DE", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.language));
        ASSERT_EQ(GetLanguageManager().LoadLanguage(c.language), 0);
        CBrelkUpgradeDlg window;
        ASSERT_TRUE(window.CreateOver(nullptr));
        ASSERT_TRUE(ShowAndWait(window));
        Wnd* status = window.GetDlgItem(CBrelkUpgradeDlg::kStatusTextId);
        ASSERT_NE(status, nullptr);
        const CRect area = status->GetWindowRect();
        // Inside the border line.
        const CRect whole(1, 1, window.GetClientRect().right - 1, window.GetClientRect().bottom - 1);
        const CBrelkUpgradeDlg::Layout layout = CBrelkUpgradeDlg::MeasureLayout();
        const std::vector<std::wstring> texts = CBrelkUpgradeDlg::StatusTexts();
        ASSERT_EQ(texts.back(), Text(L"BRELK_UPGRADE_DONE"));
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(WideToUtf8(texts[i]));
            window.SetStatusText(texts[i]);
            RunEvents(10);
            auto shown = GrabWindow(window);
            ASSERT_TRUE(shown);
            const std::string png =
                GrabPath("brelk-upgrade-window-" + WideToUtf8(c.language) + "-" + std::to_string(i) + ".png");
            EXPECT_TRUE(shown->Save(png));
            std::printf("upgrade window grabbed to %s\n", png.c_str());
            auto free = drawnFree(texts[i], Font::Gdi(L"Arial", 20, FW_BOLD), Color(0xFF4C4C4C), area.Width());
            const int inArea = count(*shown, area, greyInk);
            EXPECT_GT(inArea, 0);
            EXPECT_NEAR(inArea, count(*free, CRect(0, 0, area.Width(), kRoom), greyInk), inArea / 100 + 2);
            EXPECT_EQ(count(*shown, whole, greyInk), inArea) << "status ink outside its area";
            if (i + 1 == texts.size()) {
                EXPECT_EQ(lines(*shown, area), c.endLines);
            }
            // The warning below, whole and apart from the status.
            EXPECT_GE(layout.warning.top, area.bottom);
            auto warning = drawnFree(Text(L"BRELK_UPGRADE_NO_UNPLUG"), Font(L"Arial", 10), Color(0xFFC0392B),
                                     layout.warning.Width());
            const int warningInk = count(*shown, layout.warning, redInk);
            EXPECT_GT(warningInk, 0);
            EXPECT_NEAR(warningInk, count(*warning, CRect(0, 0, layout.warning.Width(), kRoom), redInk),
                        warningInk / 100 + 2);
            EXPECT_EQ(count(*shown, whole, redInk), warningInk);
        }
        window.DestroyWindow();
    }
    ASSERT_EQ(GetLanguageManager().LoadLanguage(L"EN"), 0);
}

} // namespace
