// "Check Sensor" with a fake information check: what it leaves to print, and
// what the page says when it read nothing.
#include "OperationsFixture.h"

#include "BRELK2App.h"
#include "DorvanSensorInfo.h"
#include "PrintRegistry.h"
#include "UiTestSupport.h"

namespace {

// The offset of the identifier in the programmed block a check reads.
constexpr int kIdAt = 7;

// A check's record whose programmed block holds the identifier; `bytes` long.
DorvanSensorInfo CheckedRecord(uint32_t id, int bytes = INFO_PROGRAMMED_BYTES)
{
    std::vector<uint8_t> block(static_cast<size_t>(bytes), 0x00);
    for (int i = 0; i < 4 && kIdAt + i < bytes; ++i)
        block[static_cast<size_t>(kIdAt + i)] = static_cast<uint8_t>(id >> (24 - 8 * i));
    DorvanSensorInfo record;
    record.m_Programmed = CBinary(block.data(), static_cast<int>(block.size()));
    record.m_fBattery = 3.0f;
    record.m_fTemperature = 25.0f;
    record.m_fPressure = 230.0f;
    return record;
}

class CheckSensorTest : public OperationsTest {
public:
    void SetUp() override
    {
        OperationsTest::SetUp();
        GetPrintRegistry().numbers.clear();
    }
    void TearDown() override
    {
        OperationsTest::TearDown();
        g_bDeviceRemoved = 0;
        theApp.m_printSetting = _tagPrintSettingInfo();
    }
    // The vehicle chosen, the check's answer the one given (nullopt: nobody
    // answered), the second search as given.
    void OpenWith(
        std::optional<DorvanSensorInfo> answer, std::function<bool()> secondSearch = [] { return false; })
    {
        Open();
        SetIdFormat(L"H");
        SensorServices& s = dlg->Operations().Services();
        s.checkSensor = [answer](DorvanSensorInfo& info) {
            if (!answer)
                return 0;
            info = *answer;
            return 1;
        };
        s.findSensorBeforeBoot = [secondSearch](uint8_t) { return secondSearch(); };
    }
    StandInOperationPage* TestPage() { return Page(kPageTestSensor); }
};

TEST_F(CheckSensorTest, PrintAfterACheckPrintsTheIdentifierItShows)
{
    FakePrinterService printers({L"Label"}, L"Label");
    theApp.m_printSetting.printerName = L"Label";
    OpenWith(CheckedRecord(0x4038AAA0));
    Run(kPageTestSensor, kCmdCheckSensor);
    ASSERT_EQ(TestPage()->LastStatus(), Text(L"TEST_SUCCSSED"));
    EXPECT_EQ(TestPage()->pane.GetValues()[0], L"4038AAA0");
    EXPECT_EQ(TestPage()->print.back(), true);

    ScriptedMessageBoxes boxes;
    dlg->PrintLabel();
    EXPECT_TRUE(boxes.AskedBoxes().empty());
    EXPECT_EQ(printers.Printed().size(), 1u);
    EXPECT_EQ(GetPrintRegistry().numbers.count(L"4038AAA0(H)"), 1u);
}

// A blank sensor's check shows its values, but the identifier it holds is
// none: the page says so in the words and the red of a test of it, and Print
// stays off with no result left for a label.
TEST_F(CheckSensorTest, ACheckOfABlankSensorShowsItsValuesAndNoIdentifier)
{
    const struct {
        const char* what;
        DorvanSensorInfo record;
        const wchar_t* id; // the pane's identifier line; null: none
    } cases[] = {
        {"programmed", CheckedRecord(0x00ABCDEF), L"00ABCDEF"},
        {"blank, erased", CheckedRecord(0xFFFFFFFF), nullptr},
        {"blank, zero", CheckedRecord(0), nullptr},
        {"a block too short to hold one", CheckedRecord(0x4038AAA0, 12), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith(c.record);
        brelk.sim.ClearSignals();
        Run(kPageTestSensor, kCmdCheckSensor);
        const bool held = c.id != nullptr;
        EXPECT_EQ(TestPage()->LastStatus(), Text(held ? L"TEST_SUCCSSED" : L"SENSOR_NO_ID"));
        EXPECT_EQ(TestPage()->LastColour(), held ? kStatusBlue : kStatusRed);
        EXPECT_EQ(Signals(), held ? SuccessSignal(10) : FailSignal());
        // The values are the sensor's either way; only the identifier is missing.
        EXPECT_TRUE(TestPage()->pane.IsReadingShown());
        const auto values = TestPage()->pane.GetValues();
        EXPECT_EQ(values[_SensorInfo::Id], held ? c.id : L"");
        EXPECT_EQ(values[_SensorInfo::Voltage], L"3.00 V");
        EXPECT_EQ(values[_SensorInfo::Temperature], L"77 " + Text(L"UNIT_F"));
        EXPECT_EQ(TestPage()->print, (std::vector<bool>{false, held}));
        EXPECT_EQ(dlg->GetLastResult().IsEmpty(), !held);
        if (held) {
            ASSERT_EQ(dlg->GetLastResult().sensors.size(), 1u);
            EXPECT_EQ(dlg->GetLastResult().sensors[0].idText, values[_SensorInfo::Id]);
        }
        dlg->DestroyWindow();
        dlg.reset();
    }
}

// Print is on only while the pane shows an identifier to print: an
// operation refused before it starts empties the pane and takes Print with it.
TEST_F(CheckSensorTest, ARefusedOperationEmptiesThePaneAndTurnsPrintOff)
{
    const struct {
        const char* what;
        int command;
        std::function<void(CheckSensorTest&)> refuse;
        const wchar_t* why;
    } cases[] = {
        {"Check, the port does not open", kCmdCheckSensor,
         [](CheckSensorTest& t) {
             t.brelk.port.FailOpen(ENOENT);
             SerialClose();
         },
         L"CAN_NOT_OPEN_COM_PORT"},
        {"Test, the port does not open", kCmdTestSensor,
         [](CheckSensorTest& t) {
             t.brelk.port.FailOpen(ENOENT);
             SerialClose();
         },
         L"CAN_NOT_OPEN_COM_PORT"},
        {"Check, a Brelk that answers nothing", kCmdCheckSensor,
         [](CheckSensorTest& t) {
             t.brelk.loader.StartSilent();
             t.dlg->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
         },
         L"BRELK_NO_ANSWER"},
    };
    // Last: the Brelk stays silent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith(CheckedRecord(0x4038AAA0));
        Run(kPageTestSensor, kCmdCheckSensor);
        ASSERT_EQ(TestPage()->print.back(), true);
        ASSERT_EQ(TestPage()->pane.GetValues()[0], L"4038AAA0");

        c.refuse(*this);
        Navigate(kPageTestSensor);
        Press(c.command);
        EXPECT_FALSE(dlg->IsWorkerRunning());
        EXPECT_EQ(TestPage()->LastStatus(), Text(c.why));
        EXPECT_EQ(TestPage()->LastColour(), kStatusRed);
        for (const std::wstring& v : TestPage()->pane.GetValues())
            EXPECT_EQ(v, L"");
        EXPECT_FALSE(TestPage()->pane.IsReadingShown());
        EXPECT_EQ(TestPage()->print.back(), false);
        brelk.port.FailOpen(0);
        dlg->DestroyWindow();
        dlg.reset();
    }
}

// A new operation leaves the earlier result to no page: Print goes off on
// every page, not only on the one that runs, so no Print is on with nothing behind it.
TEST_F(CheckSensorTest, AnOperationOnAnotherPageTakesPrintAwayFromTheCheckedSensor)
{
    OpenWith(CheckedRecord(0x4038AAA0));
    dlg->Operations().Services().testSensor = [](unsigned) {
        CSensorInfo info;
        info.m_ID = 0x00ABCDEF;
        info.m_Pressure = 250;
        info.m_Temp = 25;
        return info;
    };
    Run(kPageTestSensor, kCmdCheckSensor);
    ASSERT_EQ(TestPage()->print.back(), true);
    Run(kPageCopySensor, kCmdTestBeforeCopy);
    EXPECT_EQ(Page(kPageCopySensor)->print.back(), true);
    EXPECT_EQ(TestPage()->print.back(), false);
    EXPECT_EQ(dlg->GetLastResult().pageId, kPageCopySensor);
}

// Without the Brelk nobody could answer: the check says the Brelk is not
// connected, as a test does, and starts nothing.
TEST_F(CheckSensorTest, ACheckWithoutTheBrelkSaysItIsNotConnected)
{
    OpenWith(CheckedRecord(0x4038AAA0));
    brelk.port.FailOpen(ENOENT);
    SerialClose();
    Navigate(kPageTestSensor);
    Press(kCmdCheckSensor);
    EXPECT_EQ(g_bBusy.load(), 0);
    EXPECT_FALSE(dlg->IsWorkerRunning());
    EXPECT_EQ(TestPage()->LastStatus(), Text(L"CAN_NOT_OPEN_COM_PORT"));
    EXPECT_EQ(TestPage()->LastColour(), kStatusRed);
    brelk.port.FailOpen(0);
}

// A check that read nothing looks once more for a sensor before its V4 boot;
// a Stop or an unplug during that search is what ended it, not an empty bench.
TEST_F(CheckSensorTest, AStopOrAnUnplugDuringTheSecondSearchNamesItself)
{
    const struct {
        const char* what;
        std::function<bool(CheckSensorTest&)> search;
        const wchar_t* key;
    } cases[] = {
        {"nobody there", [](CheckSensorTest&) { return false; }, L"CHECK_FAULT"},
        {"a sensor before its boot", [](CheckSensorTest&) { return true; }, L"SENSOR_NEEDS_BOOT"},
        {"Stop",
         [](CheckSensorTest& t) {
             t.Press(kCmdStop);
             return false;
         },
         L"CHECK_STOPPED"},
        // Last: the Brelk stays out of the device map.
        {"unplugged",
         [](CheckSensorTest& t) {
             DeviceMap::SetSource(
                 [] { return std::optional<std::vector<DeviceMapEntry>>(std::vector<DeviceMapEntry>{}); });
             t.dlg->SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
             return false;
         },
         L"CHECK_UNPLUGGED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith(std::nullopt, [this, &c] { return c.search(*this); });
        Run(kPageTestSensor, kCmdCheckSensor);
        EXPECT_EQ(TestPage()->LastStatus(), Text(c.key));
        EXPECT_EQ(TestPage()->LastColour(), kStatusRed);
        EXPECT_EQ(TestPage()->print.back(), false);
        dlg->DestroyWindow();
        dlg.reset();
    }
}

} // namespace
