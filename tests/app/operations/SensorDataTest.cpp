// What the operation pages say of the sensor they work on, in English and
// German: sensor parameters missing from the catalog or damaged are named
// as the program's data on every page, and no button sends anything to the
// Brelk then; a sensor whose frequency is not known is not said to send on
// 0 MHz; the refusal of a sensor this version does not program reads in the
// language in use. The grabs land in the build folder's "grabs".
#include "EndToEndFixture.h"

#include "PageCreateSensor.h"
#include "UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

class SensorDataTest : public RealPagesTest {
public:
    // The program folder's catalog as the case leaves it; the database read
    // anew from it, and the vehicle of that sensor code chosen.
    using Spoil = std::function<void(const TempFolder& program)>;
    void OpenWith(const Spoil& spoil, const std::wstring& sensorCode = L"40")
    {
        if (dlg) {
            dlg->DestroyWindow();
            dlg.reset();
        }
        ASSERT_TRUE(WriteVehicleCatalog(program.File("catalog.data"), BenchCatalog()));
        spoil(program);
        DeleteVehicleDatabase();
        Open(sensorCode);
    }
    static Spoil Rewrite(std::function<void(VehicleCatalog&)> change)
    {
        return [change](const TempFolder& folder) {
            VehicleCatalog catalog = BenchCatalog();
            change(catalog);
            ASSERT_TRUE(WriteVehicleCatalog(folder.File("catalog.data"), catalog));
        };
    }
    void InGerman()
    {
        dlg->OnLanguageChanged(L"DE");
        ASSERT_EQ(GetLanguageManager().GetCurrentCode(), L"DE");
    }
    // The page by its tab, as a user opens it.
    CSensorPageBase* Shown(int pageId)
    {
        ClickTab(pageId);
        return PageAs<CSensorPageBase>(pageId);
    }
};

// The operation buttons of each page.
struct PageButtons {
    int pageId;
    int first, second;
};
constexpr PageButtons kPages[] = {{kPageTestSensor, kCmdTestSensor, kCmdCheckSensor},
                                  {kPageCopySensor, kCmdTestBeforeCopy, kCmdProgramCopy},
                                  {kPageCreateSensor, kCmdGenerateId, kCmdProgramCreate}};

TEST_F(SensorDataTest, MissingOrDamagedSensorDataIsNamedOnEveryPageAndNothingReachesTheBrelk)
{
    const struct {
        const char* what;
        Spoil spoil;
        const wchar_t* key;
    } cases[] = {
        {"left out of the catalog", Rewrite([](VehicleCatalog& c) { c.sensorParam.clear(); }), L"SENSOR_DATA_MISSING"},
        {"its container gone", [](const TempFolder& f) { fs::remove(f.File("sensors.dat")); }, L"SENSOR_DATA_MISSING"},
        // They are the container's last member: it ends before they do.
        {"its container cut short",
         [](const TempFolder& f) { fs::resize_file(f.File("sensors.dat"), fs::file_size(f.File("sensors.dat")) - 5); },
         L"SENSOR_DATA_DAMAGED"},
        {"not well-formed", Rewrite([](VehicleCatalog& c) { c.sensorParam = "<SensorParams><SensorParam><a>040"; }),
         L"SENSOR_DATA_DAMAGED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith(c.spoil);
        Bench();
        const size_t commands = brelk.sim.Commands().size();
        const uint32_t held = sensor->ConfiguredId();
        for (const PageButtons& row : kPages) {
            SCOPED_TRACE(row.pageId);
            CSensorPageBase* page = Shown(row.pageId);
            ASSERT_NE(page, nullptr);
            if (row.pageId == kPageCreateSensor)
                page->SetIdText(L"4038AAA0"); // an identifier Program would take
            bool blocked = false;
            EXPECT_EQ(page->SupportText(&blocked), Text(c.key));
            EXPECT_TRUE(blocked);
            // Not "Ready": nothing can run.
            EXPECT_EQ(page->GetStatus(), Text(c.key));
            EXPECT_EQ(page->GetStatusText()->GetTextColor(), kStatusRed);
            for (int command : {row.first, row.second}) {
                // The button is off: a click does nothing.
                EXPECT_FALSE(page->GetButton(command)->IsWindowEnabled()) << command;
                const std::wstring before = page->GetStatus();
                Click(*page->GetButton(command));
                EXPECT_EQ(page->GetStatus(), before) << command;
                // Reached anyway, the row says what is missing, in red, and starts nothing.
                Press(command);
                EXPECT_EQ(page->GetStatus(), Text(c.key)) << command;
                EXPECT_EQ(page->GetStatusText()->GetTextColor(), kStatusRed) << command;
                EXPECT_EQ(g_bBusy.load(), 0) << command;
                EXPECT_FALSE(dlg->IsWorkerRunning()) << command;
            }
            EXPECT_FALSE(page->GetButton(kIdPrint)->IsWindowVisible());
            // Cancel stays on every page alike.
            EXPECT_TRUE(page->GetButton(kIdStop)->IsWindowVisible());
        }
        EXPECT_EQ(brelk.sim.Commands().size(), commands);
        EXPECT_EQ(brelk.frames.RequestCount(), 0u);
        EXPECT_TRUE(Signals().empty());
        EXPECT_EQ(sensor->ConfiguredId(), held);
        EXPECT_TRUE(DailyFile("CSV").empty());
    }
    Shown(kPageCreateSensor);
    Grab("page-10205-sensor-data-damaged");
}

// A sensor the parameters do not know is what it always was: not supported.
TEST_F(SensorDataTest, WholeSensorDataWithoutTheSensorStillSaysItIsNotSupported)
{
    OpenWith([](const TempFolder&) {}, L"FF");
    bool blocked = false;
    EXPECT_EQ(Shown(kPageCreateSensor)->SupportText(&blocked), Text(L"NOT_SUPPORT_PROG"));
    EXPECT_TRUE(blocked);
    EXPECT_EQ(Shown(kPageTestSensor)->SupportText(&blocked), Text(L"SENSOR_NOT_SUPPORTED"));
    EXPECT_TRUE(blocked);
}

TEST_F(SensorDataTest, TheGermanPagesNameMissingSensorDataInGerman)
{
    OpenWith(Rewrite([](VehicleCatalog& c) { c.sensorParam.clear(); }));
    InGerman();
    const std::wstring missing = L"Die Sensordaten fehlen oder sind nicht lesbar: das Programm erneut installieren";
    for (const PageButtons& row : kPages) {
        SCOPED_TRACE(row.pageId);
        CSensorPageBase* page = Shown(row.pageId);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->SupportText(), missing);
        Press(row.second);
        EXPECT_EQ(page->GetStatus(), missing);
    }
    Grab("page-10205-sensor-data-missing-german");
    Shown(kPageTestSensor);
    Grab("page-10204-sensor-data-missing-german");
    // Back in English, the status line follows.
    dlg->OnLanguageChanged(L"EN");
    EXPECT_EQ(Shown(kPageTestSensor)->GetStatus(),
              L"The sensor data is missing or cannot be read: install the program again");
    Shown(kPageCreateSensor);
    Grab("page-10205-sensor-data-missing");
}

// A sensor record whose frequency selector is neither 0 nor 1.
TEST_F(SensorDataTest, ASensorOfUnknownFrequencyIsNotSaidToSendOnZeroMegahertz)
{
    OpenWith(Rewrite([](VehicleCatalog& c) {
                 c.sensorParam = MakeSensorParamXml({{"0C5", "Bench ?", "F7V4", "2", "FSK", "9600", "CR2032", "4"}});
             }),
             L"C5");
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        if (german)
            InGerman();
        for (int pageId : {kPageCopySensor, kPageCreateSensor}) {
            bool blocked = true;
            EXPECT_EQ(Shown(pageId)->SupportText(&blocked),
                      german ? L"Programmierbarer Sensor" : L"Programmable sensor")
                << pageId;
            EXPECT_FALSE(blocked);
        }
        Grab(german ? "page-10205-unknown-frequency-german" : "page-10205-unknown-frequency");
    }
}

// The refusal of a sensor the vehicle's records do not let this version
// program, on either page's Program.
TEST_F(SensorDataTest, TheRefusalOfASensorThisVersionDoesNotProgramReadsInTheLanguageInUse)
{
    Open();
    SetIdFormat(L"H");
    year->IsProg = L"0";
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        if (german)
            InGerman();
        for (const auto& [pageId, command] :
             {std::pair{kPageCreateSensor, kCmdProgramCreate}, std::pair{kPageCopySensor, kCmdProgramCopy}}) {
            Shown(pageId)->SetIdText(L"4038AAA0");
            ScriptedMessageBoxes boxes;
            Press(command);
            ASSERT_EQ(boxes.AskedBoxes().size(), 1u) << pageId;
            EXPECT_EQ(boxes.AskedBoxes()[0].text, german
                                                      ? L"Diese Programmversion kann diesen Sensor nicht programmieren!"
                                                      : L"program not support the sensor on this version!")
                << pageId;
            EXPECT_EQ(g_bBusy.load(), 0);
        }
    }
}

} // namespace
