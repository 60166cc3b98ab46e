// What the client refuses and what it says it lacks: a region or part-number
// list missing from the catalog, or cut short in its container, is named on
// its page; 0 and FFFFFFFF, a blank sensor's values, are refused on the
// Create Sensor page in either base before anything reaches the sensor, and
// a check of a blank sensor shows its values but no identifier, and nothing
// to print.
#include "AcceptanceTest.h"

#include "Image.h"
#include "OperationPageLayout.h"
#include "PageIds.h"
#include "SensorOperations.h"
#include "VehicleDatabase.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kBlank = 0x2345;
constexpr int kPartNoTab = 1;
constexpr int kEurope = 2, kKorea = 5;
// Bytes cut off the end of "cars.dat": inside its last member, Korea's.
constexpr uintmax_t kCarsCut = 100;
// A box a press would have opened has come by then.
constexpr int kBoxMs = 10000;
// A window a press on Print would have opened has come by then.
constexpr int kNoWindowMs = 1500;
// The empty-list note's grey ink, and how near a pixel must come to it.
constexpr int kNoteInk[3] = {0x79, 0x7D, 0x80};
constexpr int kInkTolerance = 12;
// Backspaces that empty the identifier box: more than its ten digits.
constexpr int kIdBoxErase = 12;

// Pixels of the note's grey in the band at the top of the page area, where the
// note stands (and where the first row of brands or part numbers would be).
int NoteInkPixels(const Image& image)
{
    int n = 0;
    for (int y = 0; y < std::min(60, image.GetHeight()); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const uint32_t p = image.GetPixel(x, y).GetValue();
            const int rgb[3] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
            bool near = true;
            for (int i = 0; i < 3; ++i)
                near = near && std::abs(rgb[i] - kNoteInk[i]) <= kInkTolerance;
            n += near ? 1 : 0;
        }
    return n;
}

class BlankAndMissingTest : public AcceptanceTest {
protected:
    // A message box with an English text as the client traces it: the
    // caption, then the text on one line, its line breaks written as "\n".
    static std::string TracedBox(const wchar_t* key)
    {
        return "message box: " + EnglishText(L"APP_TITLE") + ": " + TracedBoxText(EnglishText(key));
    }
    // The scenarios' program folder with a catalog of its own: Europe's
    // vehicle file and "partno.xml" left out, and "cars.dat" cut short inside
    // Korea's file, its last member. The rest is the scenarios' folder.
    std::string SpoiltProgramFolder()
    {
        ProgramFolderKeeping(spoilt, [](const std::string& fileName) {
            return fileName != "TPMS_Europe.xml" && fileName != kPartNoFile;
        });
        const std::string cars = spoilt.File("cars.dat");
        fs::resize_file(cars, fs::file_size(cars) - kCarsCut);
        return spoilt.Path();
    }
    // The page area as the client shows it now, saved under the name.
    std::unique_ptr<Image> GrabPage(const std::string& name)
    {
        MoveAway();
        auto shot = GrabSettled(twin->Page());
        if (shot)
            SaveGrab(*shot, name);
        return shot;
    }
    // Presses Program on the create page and waits for the box it opens.
    XSession::Window ProgramAndWaitForBox()
    {
        ClickClient(twin->PageControl(kCmdProgramCreate));
        MoveAway();
        std::vector<XSession::Window> box;
        EXPECT_TRUE(WaitUntil([&] { return (box = OtherWindows()).size() == 1; }, kBoxMs)) << Trace();
        return box.empty() ? XSession::Window() : box.front();
    }
    void CloseBox()
    {
        Key("Return");
        ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, kBoxMs));
    }
    // Empties the identifier box and types the text into it.
    void RetypeId(const std::string& text)
    {
        ClickClient(twin->PageControl(kIdSensorEdit));
        Key("End");
        for (int i = 0; i < kIdBoxErase; ++i)
            Key("BackSpace");
        Type(text);
    }

    // Presses Print: true when it opened a box (closed again), false when
    // nothing came of it.
    bool PrintOpensABox()
    {
        ClickClient(twin->PageControl(kIdPrint));
        MoveAway();
        std::vector<XSession::Window> box;
        if (!WaitUntil([&] { return (box = OtherWindows()).size() == 1; }, kNoWindowMs))
            return false;
        x.MoveTo(Centre(box.front().rect));
        CloseBox();
        return true;
    }

    TempFolder spoilt;
};

TEST_F(BlankAndMissingTest, MissingAndCutShortVehicleDataIsNamedOnItsPage)
{
    clientProgramFolder = SpoiltProgramFolder();
    StartSim();
    StartClient();

    // North America is whole: its brands, no note.
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    auto whole = GrabPage("whole-region");
    ASSERT_TRUE(whole);
    EXPECT_LT(NoteInkPixels(*whole), 20);
    EXPECT_EQ(TraceCount("TPMS_NA.xml is"), 0u) << Trace();

    // Europe is not in the catalog: the page says its data is missing.
    ChooseRegion(kEurope);
    ASSERT_TRUE(WaitForTrace("TPMS_Europe.xml is missing from the catalog or cannot be read")) << Trace();
    auto missing = GrabPage("missing-region");
    ASSERT_TRUE(missing);
    EXPECT_GT(NoteInkPixels(*missing), 200);
    SaveSettledGrab("missing-region-window");

    // Korea's file is cut short in cars.dat: damaged, and said so.
    ChooseRegion(kKorea);
    ASSERT_TRUE(WaitForTrace("TPMS_KR.xml is damaged")) << Trace();
    auto damaged = GrabPage("cut-short-region");
    ASSERT_TRUE(damaged);
    EXPECT_GT(NoteInkPixels(*damaged), 200);

    // The part numbers are not in the catalog: their page says so, no grid of blank cells.
    Tap(twin->MainTab(kPartNoTab));
    ASSERT_TRUE(WaitForTrace("page " + std::to_string(kPagePartNo) + " shown")) << Trace();
    ASSERT_TRUE(WaitForTrace("partno.xml is missing from the catalog or cannot be read")) << Trace();
    auto parts = GrabPage("missing-part-numbers");
    ASSERT_TRUE(parts);
    EXPECT_GT(NoteInkPixels(*parts), 200);
    EXPECT_TRUE(client.Running());
}

TEST_F(BlankAndMissingTest, CreateRefusesABlankSensorsValueTypedInEitherBaseAndWritesNothing)
{
    StartSim({"--sensors", "2345"});
    StartClient();
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    ChooseRegion(kEurope);
    ChooseVehicle(L"Velsor", L"Fenn", L"2016");
    const BenchRecordLine before = BenchSensor(kBlank);
    ASSERT_EQ(before.searchId, kBlank) << ReadFile(simFiles.File("bench.txt"));
    const size_t commands = SimCommands().size();

    struct Case {
        bool hex;
        const char* typed;
        const char* grab;
    };
    const Case cases[] = {
        {true, "FFFFFFFF", "refused-ffffffff"},  {true, "0", "refused-zero-hex"},
        {true, "00000000", "refused-zeros-hex"}, {false, "4294967295", "refused-4294967295"},
        {false, "0", "refused-zero-decimal"},
    };
    // Hexadecimal ticked; the client keeps the base the box shows in its settings.
    TypeHexIdOnCreatePage("");
    ASSERT_TRUE(WaitForFileText(data + "/Setup.ini", "IDFormat=H")) << ReadFile(data + "/Setup.ini");
    bool hex = true;
    size_t boxes = TraceCount(TracedBox(L"ID_BLANK"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RetypeId("");
        if (hex != c.hex) {
            ClickClient(twin->PageControl(kIdHexCheck));
            hex = c.hex;
            ASSERT_TRUE(WaitForFileText(data + "/Setup.ini", hex ? "IDFormat=H" : "IDFormat=D"));
        }
        RetypeId(c.typed);
        const XSession::Window box = ProgramAndWaitForBox();
        ASSERT_NE(box.id, 0u);
        SaveWindowGrab(box, c.grab);
        // The box says why, and nothing started: no operation, not a command to the Brelk.
        EXPECT_TRUE(WaitForTrace(TracedBox(L"ID_BLANK"), ++boxes)) << Trace();
        CloseBox();
        EXPECT_EQ(TraceCount("operation ended: "), 0u) << Trace();
        EXPECT_EQ(SimCommands().size(), commands);
    }
    // The sensor is as blank as it was, and nothing is recorded.
    const BenchRecordLine after = BenchSensor(kBlank);
    EXPECT_EQ(after.held, before.held);
    EXPECT_EQ(after.codeCrc, before.codeCrc);
    EXPECT_TRUE(DailyFiles().empty());
    SaveSettledGrab("create-page-after-refusals");

    // An identifier next to them is taken and written.
    RetypeId("4294967294");
    EXPECT_EQ(RunOperation(kCmdProgramCreate), BlueStatus(L"PROGRAM_SUCCSSED")) << Trace();
    EXPECT_EQ(BenchSensor(kBlank).held, 0xFFFFFFFEu);
}

// Check Sensor of a blank sensor says what a test of it says, in red: it
// holds no identifier. Its values are shown, its identifier as none, and
// Print stays off. Print is on after the check of a programmed sensor, and
// off again once an operation is refused.
TEST_F(BlankAndMissingTest, ACheckOfABlankSensorShowsItsValuesNoIdentifierAndNothingToPrint)
{
    // A programmed sensor in range; SIGHUP brings a blank one.
    StartSim({"--sensors", "3456=00ABCDEF/2345"});
    StartClient();
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    ChooseRegion(kEurope);
    ChooseVehicle(L"Velsor", L"Fenn", L"2016");

    // The programmed sensor: its identifier (in decimal, as the settings
    // start), and Print on (no printer is set, so a press asks for one).
    EXPECT_EQ(RunOperation(kCmdCheckSensor), BlueStatus(L"TEST_SUCCSSED")) << Trace();
    EXPECT_TRUE(WaitForTrace("sensor values: 11259375 | ")) << Trace();
    EXPECT_TRUE(PrintOpensABox()) << Trace();

    // The blank one: every value but the identifier, which is none.
    sim.Signal(SIGHUP);
    ASSERT_TRUE(WaitUntil([&] { return BenchSensor(kBlank).inRange; }, 5000));
    const size_t boxes = TraceCount("message box: ");
    EXPECT_EQ(RunOperation(kCmdCheckSensor), RedStatus(L"SENSOR_NO_ID")) << Trace();
    const std::vector<std::string> values = TracedAfter("sensor values: ");
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back().rfind(" | ", 0), 0u) << values.back();
    EXPECT_NE(values.back().find(" V | "), std::string::npos) << values.back();
    EXPECT_EQ(Trace().find("sensor values: FFFFFFFF"), std::string::npos) << Trace();
    EXPECT_EQ(Trace().find("sensor values: 00000000"), std::string::npos) << Trace();
    SaveSettledGrab("blank-checked");
    EXPECT_FALSE(PrintOpensABox()) << Trace();
    EXPECT_EQ(TraceCount("message box: "), boxes) << Trace();

    // The programmed one again, then a check refused: the Brelk is unplugged.
    sim.Signal(SIGHUP);
    ASSERT_TRUE(WaitUntil([&] { return !BenchSensor(kBlank).inRange; }, 5000));
    EXPECT_EQ(RunOperation(kCmdCheckSensor), BlueStatus(L"TEST_SUCCSSED")) << Trace();
    const size_t gone = TraceCount("Brelk connection: DISCONNECTED");
    sim.Signal(SIGUSR1);
    ASSERT_TRUE(WaitForTrace("Brelk connection: DISCONNECTED", gone + 1)) << Trace();
    const size_t refusals = TraceCount("status line: " + RedStatus(L"CAN_NOT_OPEN_COM_PORT"));
    ClickClient(twin->PageControl(kCmdCheckSensor));
    MoveAway();
    ASSERT_TRUE(WaitForTrace("status line: " + RedStatus(L"CAN_NOT_OPEN_COM_PORT"), refusals + 1)) << Trace();
    SaveSettledGrab("refused-check");
    EXPECT_FALSE(PrintOpensABox()) << Trace();
    EXPECT_TRUE(client.Running());
}

} // namespace
