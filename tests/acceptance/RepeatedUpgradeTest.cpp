// A Brelk upgrade that fails: a Brelk that breaks every upgrade at the same
// block is upgraded twice and then left not ready, with the text that its
// upgrade keeps failing; a failure is said over the page and the connection of
// its moment, the progress gone at once; a Brelk whose port another program
// holds after its restart is named by its port, never as not connected; the
// upgrade window in German, to its end.
#include "AcceptanceTest.h"

#include "BrelkUpgradeDlg.h"
#include "CodePage.h"
#include "Image.h"
#include "Language.h"
#include "TextLines.h"
#include "UiTestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBoxMs = 60000;
// Long enough for an upgrade that would start of itself to show its window
// (the Brelk's restart into its loader takes seconds, the window comes first).
constexpr int kNothingStartsMs = 3000;
// The upgrade window's width; its height follows its texts.
constexpr int kUpgradeWindowWidth = 420;
// Around a text of the window: the band its grab is compared in.
constexpr int kBandMargin = 4;
CRect Around(const CRect& r)
{
    return CRect(r.left - kBandMargin, r.top - kBandMargin, r.right + kBandMargin, r.bottom + kBandMargin);
}

class RepeatedUpgradeTest : public AcceptanceTest {
protected:
    // The connection view the client showed last.
    std::string LastConnection() const
    {
        const std::vector<std::string> views = TracedAfter("Brelk connection: ");
        return views.empty() ? std::string() : views.back();
    }
    // What the upgrade said of its failures, in order.
    std::vector<std::string> FailuresSaid() const { return TracedAfter("upgrade failure said: "); }
    size_t Count(const std::string& command) const
    {
        const std::vector<std::string> commands = SimCommands();
        return static_cast<size_t>(std::count(commands.begin(), commands.end(), command));
    }
    size_t SimSaid(const std::string& text) const
    {
        size_t found = 0;
        for (const std::string& line : ReadLines(simFiles.File("sim.out")))
            found += line.find(text) != std::string::npos ? 1 : 0;
        return found;
    }

    // The failure's message box, once it is up; saved as a grab of its own
    // and, over the main window, as a grab of the whole screen the user sees.
    XSession::Window WaitForBox(size_t failures, const std::string& name)
    {
        std::vector<XSession::Window> box;
        EXPECT_TRUE(WaitForTrace("upgrade failure said: ", failures, kBoxMs)) << Trace();
        EXPECT_TRUE(WaitUntil([&] { return (box = OtherWindows()).size() == 1; }, kBoxMs)) << Trace();
        if (box.size() != 1)
            return {};
        SaveWindowGrab(box.front(), name);
        if (auto screen = x.Grab(ClientOnScreen()))
            SaveGrab(*screen, name + "-over-the-window");
        return box.front();
    }
    void CloseBox(const XSession::Window& box)
    {
        x.MoveTo(Centre(box.rect));
        Key("Return");
        ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, 10000));
    }

    // Under a failure's message the page area shows the car page (not a
    // blank area) and the top pane shows the connection. Read from the
    // screen: the band of the page area above the message is the twin's car
    // page, and the connection view holds its icon and text.
    void ExpectPageAndConnectionUnder(const XSession::Window& box)
    {
        const CRect page = twin->Page();
        const double likeness =
            LikenessToTwin(CRect(page.left, page.top, page.right, box.rect.top - ClientOnScreen().top - 4));
        std::printf("[ info     ] the page area above the message is %.1f %% the twin's car page\n", likeness * 100);
        EXPECT_GT(likeness, 0.9);
        auto view = GrabSettled(twin->ConnectionView());
        ASSERT_TRUE(view);
        EXPECT_GT(InkPixels(*view), 50) << "the top pane shows no connection";
    }
    // Pixels far from the top pane's light face: the icon and the text drawn on it.
    static int InkPixels(const Image& image)
    {
        int n = 0;
        for (int py = 0; py < image.GetHeight(); ++py)
            for (int px = 0; px < image.GetWidth(); ++px) {
                const uint32_t p = image.GetPixel(px, py).GetValue();
                n += ((p >> 16) & 0xFF) < 140 || ((p >> 8) & 0xFF) < 140 || (p & 0xFF) < 140 ? 1 : 0;
            }
        return n;
    }

    // Unplugged and plugged in again (the simulator's signals), each seen by the client.
    void Replug()
    {
        const size_t gone = TraceCount("Brelk connection: DISCONNECTED");
        sim.Signal(SIGUSR1);
        ASSERT_TRUE(WaitForTrace("Brelk connection: DISCONNECTED", gone + 1)) << Trace();
        const size_t back = TraceCount("Brelk connection: NOT READY");
        sim.Signal(SIGUSR2);
        ASSERT_TRUE(WaitForTrace("Brelk connection: NOT READY", back + 1)) << Trace();
    }
};

TEST_F(RepeatedUpgradeTest, ABrelkThatBreaksEveryUpgradeAtTheSameBlockEndsNotReadyAfterTwoFailures)
{
    // The Brelk's loader resets at the fourth block of every upgrade: it
    // leaves the bus and is back in its loader a moment later.
    StartSim({"--version", "V6.10", "--reset-at-block", "3"});
    StartClient();

    // The start-up upgrade: the first failure, a failure of the Brelk, not an unplug.
    const XSession::Window first = WaitForBox(1, "first-failure");
    ASSERT_NE(first.id, 0u);
    EXPECT_EQ(SimSaid("resets in its loader"), 1u);
    EXPECT_EQ(FailuresSaid(), std::vector<std::string>{EnglishText(L"UPGRADEERRPR")});
    // Under it the Brelk as it is then: back on the bus, not ready.
    EXPECT_EQ(LastConnection(), "NOT READY") << Trace();
    ExpectPageAndConnectionUnder(first);
    CloseBox(first);

    // Left alone, it is not upgraded again.
    std::this_thread::sleep_for(std::chrono::milliseconds(kNothingStartsMs));
    EXPECT_EQ(Count("CF"), 1u);
    EXPECT_TRUE(OtherWindows().empty());
    EXPECT_EQ(LastConnection(), "NOT READY");

    // Plugged in again, as the text asks: the second upgrade breaks the same way.
    Replug();
    const XSession::Window second = WaitForBox(2, "second-failure");
    ASSERT_NE(second.id, 0u);
    EXPECT_EQ(SimSaid("resets in its loader"), 2u);
    EXPECT_EQ(FailuresSaid(),
              (std::vector<std::string>{EnglishText(L"UPGRADEERRPR"), EnglishText(L"BRELK_UPGRADE_KEEPS_FAILING")}));
    EXPECT_EQ(LastConnection(), "NOT READY");
    CloseBox(second);

    // Plugged in once more: no upgrade and no message; it stays not ready,
    // its status the text that its upgrade keeps failing.
    const size_t statuses = TraceCount("Brelk status: BRELK_UPGRADE_KEEPS_FAILING");
    Replug();
    std::this_thread::sleep_for(std::chrono::milliseconds(kNothingStartsMs));
    EXPECT_EQ(Count("CF"), 2u);
    EXPECT_EQ(SimSaid("resets in its loader"), 2u);
    EXPECT_TRUE(OtherWindows().empty());
    EXPECT_EQ(FailuresSaid().size(), 2u);
    EXPECT_EQ(LastConnection(), "NOT READY");
    EXPECT_GT(TraceCount("Brelk status: BRELK_UPGRADE_KEEPS_FAILING"), statuses) << Trace();
    EXPECT_EQ(TraceCount("Brelk connection: CONNECTED"), 0u);
    EXPECT_EQ(TraceCount(EnglishText(L"BRELK_UNPLUGGED_UPGRADE")), 0u);
    SaveSettledGrab("end-not-ready");
    EXPECT_TRUE(client.Running());
}

TEST_F(RepeatedUpgradeTest, AnUnplugInTheStartUpgradeIsSaidAtOnceOverThePageWithTheBrelkGone)
{
    StartSim({"--version", "V6.10", "--unplug-at-block", "3"});
    StartClient();

    // The Brelk goes when the header of the fourth block comes; the progress
    // window, up since the upgrade began, goes as soon as the client knows.
    ASSERT_TRUE(WaitUntil([&] { return OtherWindows().size() == 1 && Count("C1") == 0; }, kBoxMs)) << Trace();
    ASSERT_EQ(OtherWindows().front().rect.Width(), kUpgradeWindowWidth);
    ASSERT_TRUE(WaitUntil([&] { return Count("C1") >= 4; }, kBoxMs)) << Trace();
    const auto unplugged = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, kBoxMs)) << Trace();
    const auto hidden = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(hidden - unplugged).count();
    std::printf("[ info     ] the progress went %lld ms after the unplug\n", static_cast<long long>(ms));
    EXPECT_LT(ms, 1000);

    const XSession::Window box = WaitForBox(1, "unplug-failure");
    ASSERT_NE(box.id, 0u);
    EXPECT_EQ(FailuresSaid(), std::vector<std::string>{EnglishText(L"BRELK_UNPLUGGED_UPGRADE")});
    EXPECT_EQ(LastConnection(), "DISCONNECTED") << Trace();
    ExpectPageAndConnectionUnder(box);
    CloseBox(box);

    // Plugged in again: upgraded, connected.
    sim.Signal(SIGUSR2);
    ASSERT_TRUE(WaitForTrace("Brelk connection: CONNECTED", 1, 90000)) << Trace();
    EXPECT_EQ(Count("CF"), 2u);
    ASSERT_TRUE(WaitForFileText(data + "/Setup.ini", "BrelkVersion=V6.11", 10000)) << Trace();
}

TEST_F(RepeatedUpgradeTest, TheUpgradeWindowSpeaksTheUsersLanguage)
{
    {
        std::ofstream ini(data + "/Setup.ini");
        ini << "[Setup]\nLanguage=DE\n";
    }
    // The window as the program's own code lays it out in German.
    ASSERT_EQ(GetLanguageManager().LoadLanguage(L"DE"), 0);
    const CBrelkUpgradeDlg::Layout german = CBrelkUpgradeDlg::MeasureLayout();
    const CRect warningBand = Around(german.warning);
    const CRect statusBand = Around(german.status);

    StartSim({"--version", "V6.10"});
    StartClient();
    std::vector<XSession::Window> windows;
    ASSERT_TRUE(WaitUntil(
        [&] {
            windows = OtherWindows();
            return windows.size() == 1 && windows.front().rect.Width() == kUpgradeWindowWidth &&
                   windows.front().rect.Height() == german.height;
        },
        kBoxMs))
        << Trace();
    SaveWindowGrab(windows.front(), "german-upgrade-window");
    CRect inClient = windows.front().rect;
    inClient.OffsetRect(-ClientOnScreen().left, -ClientOnScreen().top);
    auto shown = GrabSettled(inClient);
    ASSERT_TRUE(shown);

    // The same window drawn here by the program's own code, in German and in
    // English: the warning the client shows is the German one.
    auto drawnIn = [](const wchar_t* language, const std::wstring& status = {}) {
        EXPECT_EQ(GetLanguageManager().LoadLanguage(language), 0);
        CBrelkUpgradeDlg window;
        EXPECT_TRUE(window.CreateOver(nullptr));
        window.SetStatusText(status);
        EXPECT_TRUE(ShowAndWait(window));
        std::unique_ptr<Image> grabbed = GrabWindow(window);
        window.DestroyWindow();
        return grabbed;
    };
    auto germanDrawn = drawnIn(L"DE");
    auto english = drawnIn(L"EN");
    ASSERT_TRUE(germanDrawn && english);
    const auto warning = CropImage(*shown, warningBand);
    const double likeGerman = Likeness(*warning, *CropImage(*germanDrawn, warningBand));
    const double likeEnglish = Likeness(*warning, *CropImage(*english, warningBand));
    std::printf("[ info     ] the warning is %.1f %% the German one, %.1f %% the English one\n", likeGerman * 100,
                likeEnglish * 100);
    EXPECT_GT(likeGerman, 0.97);
    EXPECT_GT(likeGerman, likeEnglish + 0.01);
    SaveGrab(*germanDrawn, "german-upgrade-window-drawn-here");

    // Its end, in German on two lines, both seen whole: the grab of the
    // client's window in the half second the end stands, taken where it is
    // most like the end drawn here.
    ASSERT_EQ(GetLanguageManager().LoadLanguage(L"DE"), 0);
    const std::wstring end = CBrelkUpgradeDlg::CompletedText();
    auto endDrawn = drawnIn(L"DE", end);
    ASSERT_TRUE(endDrawn);
    const auto endBand = CropImage(*endDrawn, statusBand);
    ASSERT_TRUE(WaitForTrace("upgrade progress: " + WideToUtf8(end), 1, 60000)) << Trace();
    std::unique_ptr<Image> endShown;
    double likeEnd = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(450);
    while (std::chrono::steady_clock::now() < until) {
        auto shot = x.Grab(windows.front().rect);
        if (shot && shot->GetWidth() == kUpgradeWindowWidth) {
            const double like = Likeness(*CropImage(*shot, statusBand), *endBand);
            if (like > likeEnd) {
                likeEnd = like;
                endShown = std::move(shot);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(endShown);
    SaveGrab(*endShown, "german-upgrade-end");
    SaveGrab(*endDrawn, "german-upgrade-end-drawn-here");
    std::printf("[ info     ] the end shown is %.1f %% the German end drawn here\n", likeEnd * 100);
    EXPECT_GT(likeEnd, 0.97);

    ASSERT_TRUE(WaitForFileText(data + "/Setup.ini", "BrelkVersion=V6.11", 60000)) << Trace();
    ASSERT_TRUE(WaitForTrace("Brelk connection: CONNECTED")) << Trace();
}

// Another program holds the Brelk's new terminal when it is back from its
// restart into the loader (an exclusive lock, as the client takes one): the
// Brelk is there, so the failure names the port the client could not open and
// says what to do; the top pane says not ready, never not connected. Freed and
// plugged in again, the Brelk is upgraded.
TEST_F(RepeatedUpgradeTest, APortHeldByAnotherProgramAfterTheRestartIsNamed)
{
    StartSim({"--version", "V6.10"});
    const std::string link = ports + "/com" + std::to_string(kSimCom);
    StartClient();

    // Off the bus for its restart into the loader (its link goes), then back
    // under a new terminal (the number may be the old one's): taken before
    // the client looks for it again.
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::is_symlink(link); }, kBoxMs)) << Trace();
    std::string terminal;
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code ec;
            terminal = std::filesystem::read_symlink(link, ec).string();
            return !ec && !terminal.empty();
        },
        kBoxMs))
        << Trace();
    const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0) << terminal;
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << terminal;
    const size_t entered = Count("CF");
    EXPECT_EQ(entered, 1u);

    const XSession::Window box = WaitForBox(1, "port-held");
    ::close(held);
    ASSERT_NE(box.id, 0u);
    const std::string named = terminal + " (COM" + std::to_string(kSimCom) + ")";
    ASSERT_EQ(GetLanguageManager().LoadLanguage(L"EN"), 0);
    EXPECT_EQ(FailuresSaid(), std::vector<std::string>{WideToUtf8(FillText(
                                  GetLanguageManager().GetText(L"BRELK_PORT_NOT_OPENED"), {Utf8ToWide(named)}))});
    EXPECT_NE(FailuresSaid().front().find(named), std::string::npos);
    EXPECT_EQ(TraceCount(EnglishText(L"CAN_NOT_OPEN_COM_PORT")), 0u) << Trace();
    // Off the bus only for its restart, there since: not ready under the
    // message and after it.
    EXPECT_EQ(LastConnection(), "NOT READY") << Trace();
    const size_t gone = TraceCount("Brelk connection: DISCONNECTED");
    ExpectPageAndConnectionUnder(box);
    CloseBox(box);
    std::this_thread::sleep_for(std::chrono::milliseconds(kNothingStartsMs));
    EXPECT_EQ(LastConnection(), "NOT READY") << Trace();
    EXPECT_EQ(TraceCount("Brelk connection: DISCONNECTED"), gone) << Trace();
    SaveSettledGrab("port-held-after");

    // The port free, plugged in again as the text asks: upgraded.
    Replug();
    ASSERT_TRUE(WaitForTrace("Brelk connection: CONNECTED", 1, 90000)) << Trace();
    EXPECT_EQ(Count("CF"), 2u);
    ASSERT_TRUE(WaitForFileText(data + "/Setup.ini", "BrelkVersion=V6.11", 10000)) << Trace();
    EXPECT_EQ(FailuresSaid().size(), 1u);
}

} // namespace
