// Scenario 6, the label: after a Create Sensor run, Print sends the label of
// the sensor to a CUPS queue whose backend writes PDF files (a private cupsd
// of the test's own), and the PDF that comes out, rendered at the label
// printer's resolution, shows the sensor's ID line.
#include "LabelQueueTest.h"

#include "InkBox.h"
#include "OperationPageLayout.h"
#include "PageHistory.h"
#include "PageSetup.h"
#include "SensorOperations.h"

namespace {

constexpr int kSettingsTab = 2;

using LabelTest = LabelQueueTest;

TEST_F(LabelTest, PrintAfterCreateSensorPrintsItsLabelToAPdf)
{
    if (!QueueAsPrinter())
        return;

    StartSim({"--sensors", "2345"});
    StartClient();
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    // The print settings, from the settings page: the queue is the printer.
    Tap(twin->MainTab(kSettingsTab));
    ASSERT_TRUE(WaitForTrace("page " + std::to_string(kPageSetup) + " shown")) << Trace();
    ClickClient(twin->PageControl(CPageSetup::kPrintSettingId));
    std::vector<XSession::Window> dialog;
    ASSERT_TRUE(WaitUntil([&] { return !(dialog = OtherWindows()).empty(); }, 20000)) << Trace();
    SaveWindowGrab(dialog.front(), "print-settings");
    x.MoveTo(Centre(dialog.front().rect));
    Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, 10000));

    Tap(twin->MainTab(0));
    ChooseRegion(2);
    ChooseVehicle(L"Velsor", L"Fenn", L"2016");
    OpenSensorPage(kPageCreateSensor);
    ClickClient(twin->PageControl(kIdSensorEdit));
    Type("4038AAA0");
    ASSERT_EQ(RunOperation(kCmdProgramCreate), "Programming succeeded (blue)") << Trace();
    ClickClient(twin->PageControl(kIdPrint));
    MoveAway();

    const std::string pdf = WaitForPdf();
    ASSERT_FALSE(pdf.empty()) << "no PDF from the queue\n" << Trace();
    // The PDF's glyphs carry no text to read back, so the label is looked at
    // as a picture, the way it comes out of a label printer.
    const std::unique_ptr<Image> label = RenderPdf(pdf, "label");
    ASSERT_TRUE(label) << "the PDF did not render";
    EXPECT_NEAR(label->GetWidth(), LabelPx(kLabelWidth), 2);
    EXPECT_NEAR(label->GetHeight(), LabelPx(kLabelHeight), 2);
    // The ID line: ink in its band, at its top, centred, as wide as the
    // sensor's ID with its base measures.
    const InkBox id = FindInk(*label, CRect(0, LabelPx(kIdTop) - 2, label->GetWidth(), LabelPx(kVehicleTop)));
    ASSERT_TRUE(id.Found()) << "no ID line on the label";
    EXPECT_LE(id.top, LabelPx(kIdTop) + 7);
    EXPECT_NEAR((id.left + id.right) / 2.0, label->GetWidth() / 2.0, 4);
    EXPECT_NEAR(id.right - id.left + 1, BoldArialWidthPx(L"ID:4038AAA0(H)", kIdHeight), 6);
    EXPECT_TRUE(
        FindInk(*label, CRect(0, LabelPx(kVehicleTop), label->GetWidth(), LabelPx(kVehicleTop + kIdHeight))).Found())
        << "no vehicle line on the label";
    EXPECT_EQ(LastStatusLine(), "Programming succeeded (blue)") << Trace();
    SaveSettledGrab("create-page-printed");
}

} // namespace
