// The window is never without its texts, and a setting is never lost without
// a word. The client's English file cut in half or gone: the window shows the
// program's own English, as it does with the whole file, and one note names
// the file. A data folder that cannot keep "Setup.ini": the first setting
// changed says it was not saved, naming the file; the next one says nothing
// more. (Tests may run as root, whom a read-only folder does not stop: a
// folder standing where "Setup.ini" should be stops every user alike.) And
// what a truly read-only data folder does not keep holds for the rest of the
// run: the settings page shows it when it comes back, and the create page's
// hexadecimal box follows it.
#include "AcceptanceTest.h"

#include "Image.h"
#include "OperationPageLayout.h"
#include "PageHistory.h"
#include "PageSetup.h"
#include "ReadOnlyPath.h"
#include "SensorOperations.h"
#include "UiTestSupport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kSettingsTab = 2;
constexpr int kIdFormats = 2;    // hexadecimal, decimal
constexpr int kTemperatures = 2; // Fahrenheit, Celsius
constexpr int kPressures = 3;    // PSI, kPa, bar
constexpr int kNoteMs = 20000;
// Long enough for a second note to have shown, were one coming.
constexpr int kQuietMs = 1500;
// A box just come up takes no key in its first moments.
constexpr int kNewWindowMs = 300;

class LanguageAndSettingsTest : public AcceptanceTest {
protected:
    // A program folder of the scenario's own: the scenarios' folder, with
    // copies of its language files that the scenario may damage.
    std::string OwnProgramFolder()
    {
        const std::string folder = run.File("program");
        fs::create_directories(folder + "/Language");
        for (const auto& entry : fs::directory_iterator(AcceptanceProgramFolder().folder))
            if (entry.path().filename() != "Language")
                fs::create_symlink(entry.path(), fs::path(folder) / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(std::string(BRELK_SAMPLE_BIN) + "/Language"))
            fs::copy_file(entry.path(), fs::path(folder) / "Language" / entry.path().filename());
        return folder;
    }

    // Where the window shows texts: the three main tabs, the region box and
    // the page (the brands' names), each as the screen shows it.
    std::vector<std::unique_ptr<Image>> GrabTexts()
    {
        std::vector<std::unique_ptr<Image>> shots;
        for (const CRect& rect :
             {twin->MainTab(0), twin->MainTab(1), twin->MainTab(kSettingsTab), twin->RegionBox(), twin->Page()})
            shots.push_back(GrabSettled(rect));
        return shots;
    }

    // The message box that says the text (its trace comes as it opens): its
    // window, other than the one given (a list that may still be closing).
    std::optional<XSession::Window> WaitForNote(const std::string& text, const CRect& notThis = CRect())
    {
        if (!WaitForTrace(": " + TracedBoxText(text), 1, kNoteMs))
            return std::nullopt;
        std::optional<XSession::Window> box;
        WaitUntil(
            [&] {
                for (const XSession::Window& w : OtherWindows())
                    if (w.rect != notThis)
                        box = w;
                return box.has_value();
            },
            kNoteMs);
        if (box)
            std::this_thread::sleep_for(std::chrono::milliseconds(kNewWindowMs));
        return box;
    }

    // The client's data folder read-only, for root as for anyone: empty when
    // made, else why not. It stays so until the scenario ends.
    std::string MakeDataFolderReadOnly()
    {
        m_readOnly = std::make_unique<ReadOnlyPath>(data);
        return m_readOnly->Made() ? std::string() : m_readOnly->Why();
    }
    void TearDown() override
    {
        AcceptanceTest::TearDown();
        m_readOnly.reset();
    }

    // OK, as a user answers the box: Return, with the pointer over it.
    bool Dismiss(const XSession::Window& box)
    {
        x.MoveTo(Centre(box.rect));
        Key("Return");
        return WaitUntil([&] { return OtherWindows().empty(); }, kNoteMs);
    }

private:
    std::unique_ptr<ReadOnlyPath> m_readOnly;
};

TEST_F(LanguageAndSettingsTest, ACutOrMissingEnglishFileShowsTheWindowInEnglishWithANoteNamingTheFile)
{
    StartSim();
    clientProgramFolder = OwnProgramFolder();
    const std::string english = *clientProgramFolder + "/Language/English.xml";
    const std::string whole = ReadFile(english);
    ASSERT_FALSE(whole.empty());

    // The window as the whole English file shows it.
    StartClient();
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    SaveSettledGrab("english-whole");
    const std::vector<std::unique_ptr<Image>> reference = GrabTexts();
    EXPECT_EQ(TraceCount("message box: "), 0u) << Trace();
    StopClient();

    const struct {
        const char* name;
        std::function<void()> damage;
    } damages[] = {
        {"english-cut", [&] { run.Write("program/Language/English.xml", whole.substr(0, whole.size() / 2)); }},
        {"english-missing", [&] { fs::remove(english); }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        d.damage();
        StartClient();
        ASSERT_TRUE(WaitForCarPage()) << Trace();
        // The note over the window names the file and says that English shows.
        const std::optional<XSession::Window> note =
            WaitForNote(EnglishText(L"LANGUAGE_FILE_UNREADABLE") + "\n" + english);
        ASSERT_TRUE(note) << Trace();
        SaveSettledGrab(std::string(d.name) + "-note");
        ASSERT_TRUE(Dismiss(*note)) << "the note stays";
        SaveSettledGrab(std::string(d.name) + "-after");

        // Behind it the window shows every text as the whole file does.
        const std::vector<std::unique_ptr<Image>> shown = GrabTexts();
        ASSERT_EQ(shown.size(), reference.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            ASSERT_TRUE(shown[i] && reference[i]);
            const double likeness = Likeness(*shown[i], *reference[i]);
            std::printf("[ info     ] %s: text area %zu is %.2f %% the whole file's\n", d.name, i, likeness * 100);
            EXPECT_GT(likeness, 0.999) << "text area " << i;
        }
        // Said once.
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
        EXPECT_TRUE(OtherWindows().empty());
        EXPECT_EQ(TraceCount("message box: "), 1u) << Trace();
        StopClient();
    }
}

TEST_F(LanguageAndSettingsTest, ASettingTheDataFolderCannotKeepIsSaidOnceNamingTheFile)
{
    const std::string ini = data + "/Setup.ini";
    fs::create_directory(ini);
    StartSim();
    StartClient();
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    Tap(twin->MainTab(kSettingsTab));
    ASSERT_TRUE(WaitForTrace("page " + std::to_string(kPageSetup) + " shown")) << Trace();

    // kPa: the page shows it, and a note says it was not saved, naming the file.
    const CRect list = PickFromBox(twin->PageControl(CPageSetup::kPressureBoxId), kPressures, 1);
    const std::optional<XSession::Window> note = WaitForNote(EnglishText(L"SETTINGS_NOT_SAVED") + "\n" + ini, list);
    ASSERT_TRUE(note) << Trace();
    SaveSettledGrab("settings-not-saved");
    SaveWindowGrab(*note, "settings-not-saved-note");
    ASSERT_TRUE(Dismiss(*note)) << "the note stays";

    // Celsius next: not saved either, and the user is not asked again.
    ChooseFromBox(twin->PageControl(CPageSetup::kTemperatureBoxId), kTemperatures, 1);
    ASSERT_TRUE(WaitForTrace("settings not saved: " + ini, 2)) << Trace();
    std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
    EXPECT_TRUE(OtherWindows().empty());
    EXPECT_EQ(TraceCount("message box: "), 1u) << Trace();
    SaveSettledGrab("settings-after-the-note");
    EXPECT_TRUE(fs::is_directory(ini));
}

TEST_F(LanguageAndSettingsTest, SettingsAReadOnlyDataFolderCannotKeepHoldForTheRun)
{
    const std::string ini = data + "/Setup.ini";
    const std::string before = "[Setup]\r\nIDFormat=D\r\nPressure=PSI\r\nTemperature=F\r\n";
    run.Write("data/Setup.ini", before);
    // The twin shows what the client should: the choices made below.
    run.Write("twin/Setup.ini", "[Setup]\r\nIDFormat=H\r\nPressure=KPA\r\nTemperature=C\r\n");
    if (const std::string why = MakeDataFolderReadOnly(); !why.empty())
        GTEST_SKIP() << why;
    StartSim({"--sensors", "2345"});
    StartClient();
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    const std::string settingsShown = "page " + std::to_string(kPageSetup) + " shown";
    Tap(twin->MainTab(kSettingsTab));
    ASSERT_TRUE(WaitForTrace(settingsShown)) << Trace();
    const CRect boxes[] = {twin->PageControl(CPageSetup::kIdFormatBoxId), twin->PageControl(CPageSetup::kPressureBoxId),
                           twin->PageControl(CPageSetup::kTemperatureBoxId)};
    std::vector<std::unique_ptr<Image>> asStored;
    for (const CRect& box : boxes)
        asStored.push_back(GrabSettled(box));

    // Hexadecimal: one note, naming the file; then kPa and Celsius, not told again.
    const CRect list = PickFromBox(boxes[0], kIdFormats, 0);
    const std::optional<XSession::Window> note = WaitForNote(EnglishText(L"SETTINGS_NOT_SAVED") + "\n" + ini, list);
    ASSERT_TRUE(note) << Trace();
    ASSERT_TRUE(Dismiss(*note)) << "the note stays";
    ChooseFromBox(boxes[1], kPressures, 1);
    ChooseFromBox(boxes[2], kTemperatures, 1);
    ASSERT_TRUE(WaitForTrace("settings not saved: " + ini, 3)) << Trace();
    std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
    EXPECT_TRUE(OtherWindows().empty());
    EXPECT_EQ(TraceCount("message box: "), 1u) << Trace();
    SaveSettledGrab("read-only-settings-chosen");

    // Away to the vehicles and back: the boxes show the choices, as the
    // program draws them, not what the file holds.
    Tap(twin->MainTab(0));
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    Tap(twin->MainTab(kSettingsTab));
    ASSERT_TRUE(WaitForTrace(settingsShown, 2)) << Trace();
    SaveSettledGrab("read-only-settings-back");
    for (size_t i = 0; i < std::size(boxes); ++i) {
        SCOPED_TRACE(i);
        const double likeness = LikenessToTwin(boxes[i]);
        std::printf("[ info     ] box %zu is %.2f %% the twin's\n", i, likeness * 100);
        EXPECT_GT(likeness, 0.999);
        const std::unique_ptr<Image> shown = GrabSettled(boxes[i]);
        ASSERT_TRUE(shown && asStored[i]);
        EXPECT_LT(Likeness(*shown, *asStored[i]), 0.99) << "the box shows the file's value again";
    }

    // The create page: its hexadecimal box ticked, a hexadecimal identifier
    // typed whole, and programmed whole.
    Tap(twin->MainTab(0));
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    ChooseRegion(2);
    ChooseVehicle(L"Velsor", L"Fenn", L"2016");
    OpenSensorPage(kPageCreateSensor);
    const double ticked = LikenessToTwin(twin->PageControl(kIdHexCheck));
    std::printf("[ info     ] the hexadecimal box is %.2f %% the twin's (ticked)\n", ticked * 100);
    EXPECT_GT(ticked, 0.999);
    ClickClient(twin->PageControl(kIdSensorEdit));
    Type("4038aaa0");
    SaveSettledGrab("read-only-create-page");
    RunOperation(kCmdProgramCreate);
    SaveSettledGrab("read-only-create-page-programmed");
    EXPECT_EQ(BenchSensor(0x2345).held, 0x4038AAA0u) << Trace();

    // Nothing reached the file, and nobody was told twice.
    EXPECT_EQ(ReadFile(ini), before);
    EXPECT_EQ(TraceCount("message box: "), 1u) << Trace();
}

} // namespace
