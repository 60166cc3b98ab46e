// Print after Check Sensor: the label names the identifier the check read
// and the pane shows; a blank sensor's check leaves nothing to print; a print
// refused on German pages says why in German.
#include "LabelQueueTest.h"

#include "InkBox.h"
#include "OperationPageLayout.h"
#include "PageIds.h"
#include "SensorOperations.h"

#include <csignal>
#include <thread>

namespace {

constexpr uint16_t kBlank = 0x2345;
// A window a press would have opened has come by then.
constexpr int kNoWindowMs = 1500;
constexpr int kBoxMs = 20000;
constexpr int kIdDigits = 8;

class PrintAfterCheckTest : public LabelQueueTest {
protected:
    // The Test Sensor page of Velsor Fenn 2016 (code 040), chosen by clicks in the region Europe.
    void OnTheVehicle()
    {
        ASSERT_TRUE(WaitForCarPage()) << Trace();
        ChooseRegion(2);
        ChooseVehicle(L"Velsor", L"Fenn", L"2016");
    }
    size_t MessageBoxes() const { return TraceCount("message box: "); }
};

TEST_F(PrintAfterCheckTest, PrintAfterACheckPrintsTheCheckedIdentifier)
{
    if (!QueueAsPrinter())
        return;
    // A programmed sensor in range; SIGHUP brings a blank one.
    StartSim({"--sensors", "3456=00ABCDEF/2345"});
    StartClient();
    OnTheVehicle();

    EXPECT_EQ(RunOperation(kCmdCheckSensor), BlueStatus(L"TEST_SUCCSSED")) << Trace();
    EXPECT_TRUE(WaitForTrace("sensor values: 00ABCDEF")) << Trace();
    SaveSettledGrab("checked-print-on");
    ClickClient(twin->PageControl(kIdPrint));
    MoveAway();
    const std::string pdf = WaitForPdf();
    ASSERT_FALSE(pdf.empty()) << "no PDF from the queue\n" << Trace();
    EXPECT_EQ(MessageBoxes(), 0u) << Trace();
    const std::unique_ptr<Image> label = RenderPdf(pdf, "label");
    ASSERT_TRUE(label) << "the PDF did not render";
    // The ID line is the checked identifier with its base, centred.
    const InkBox id = FindInk(*label, CRect(0, LabelPx(kIdTop) - 2, label->GetWidth(), LabelPx(kVehicleTop)));
    ASSERT_TRUE(id.Found()) << "no ID line on the label";
    EXPECT_NEAR((id.left + id.right) / 2.0, label->GetWidth() / 2.0, 4);
    EXPECT_NEAR(id.right - id.left + 1, BoldArialWidthPx(L"ID:00ABCDEF(H)", kIdHeight), 6);

    // A blank sensor: its values shown, no identifier to print, Print off.
    sim.Signal(SIGHUP);
    ASSERT_TRUE(WaitUntil([&] { return BenchSensor(kBlank).inRange; }, 5000));
    EXPECT_EQ(RunOperation(kCmdCheckSensor), RedStatus(L"SENSOR_NO_ID")) << Trace();
    SaveSettledGrab("blank-checked-print-off");
    ClickClient(twin->PageControl(kIdPrint));
    MoveAway();
    std::this_thread::sleep_for(std::chrono::milliseconds(kNoWindowMs));
    EXPECT_TRUE(OtherWindows().empty());
    EXPECT_EQ(MessageBoxes(), 0u) << Trace();
    EXPECT_EQ(PdfCount(), 1);
}

TEST_F(PrintAfterCheckTest, OnGermanPagesAPrintRefusalSaysInGermanWhatToPress)
{
    // No queue: the refusal comes before anything is printed.
    run.Write("data/Setup.ini", "[Setup]\r\nLanguage=DE\r\nIDFormat=H\r\n[PrintSetting]\r\nPrinterName=Etiketten\r\n");
    StartSim({"--sensors", "2345"});
    StartClient();
    OnTheVehicle();
    // Hexadecimal, as the settings say.
    OpenSensorPage(kPageCreateSensor);
    ClickClient(twin->PageControl(kIdSensorEdit));
    Type("4038AAA0");
    ASSERT_EQ(RunOperation(kCmdProgramCreate), "Programmierung erfolgreich (blue)") << Trace();

    // The identifier taken out of its box, then Print.
    ClickClient(twin->PageControl(kIdSensorEdit));
    Key("End");
    for (int i = 0; i < kIdDigits; ++i)
        Key("BackSpace");
    ClickClient(twin->PageControl(kIdPrint));
    MoveAway();
    std::vector<XSession::Window> box;
    ASSERT_TRUE(WaitUntil([&] { return (box = OtherWindows()).size() == 1; }, kBoxMs)) << Trace();
    EXPECT_EQ(TraceCount("message box: Fehler: Fehler:\\nKeine Sensor-ID vorhanden. Bitte [ID erzeugen] "
                         "dr\u00FCcken, um eine Sensor-ID zu erhalten."),
              1u)
        << Trace();
    SaveWindowGrab(box.front(), "refusal");
    if (auto shot = x.Grab(ClientOnScreen()))
        SaveGrab(*shot, "refusal-over-the-page");
    x.MoveTo(Centre(box.front().rect));
    Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, 10000));
}

} // namespace
