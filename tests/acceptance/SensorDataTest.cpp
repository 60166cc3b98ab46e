// A catalog without the sensor parameters: the operation pages say that the
// program's sensor data is missing and to install it again, and Program and
// Test, clicked as a technician would, send nothing to the Brelk and leave
// the sensor in front of it as it was.
#include "AcceptanceTest.h"

#include "Image.h"
#include "OperationPageLayout.h"
#include "PageIds.h"
#include "SensorOperations.h"
#include "UiScale.h"
#include "VehicleDatabase.h"

#include <thread>

namespace {

constexpr uint16_t kBlank = 0x2345;
constexpr int kEurope = 2;
// A window or an operation a click would have started has come by then.
constexpr int kNothingMs = 1500;
// The support line stands this far below the selection block's top, one
// line of text high (a vehicle's block).
constexpr int kSupportTop = 60;
constexpr int kSupportBottom = 85;
// Red ink of a whole warning line, at the least.
constexpr int kWarningRedPixels = 300;
// A button's caption: dark pixels, this many at the least.
constexpr int kCaptionInk = 0x80;
constexpr int kCaptionPixels = 40;

class MissingSensorDataTest : public AcceptanceTest {
protected:
    // The support line of the operation page shown, as the screen shows it.
    std::unique_ptr<Image> GrabSupportLine(int pageType, const std::string& name)
    {
        const OperationPageLayout layout = LayoutOperationPage(pageType, g_dUiScale);
        const CRect page = twin->Page();
        const CRect line(page.left + layout.selection.left, page.top + layout.selection.top + kSupportTop,
                         page.left + layout.pane.left, page.top + layout.selection.top + kSupportBottom);
        MoveAway();
        auto shot = GrabSettled(line);
        if (shot)
            SaveGrab(*shot, name);
        return shot;
    }
    // Clicks the page's button; nothing may come of it.
    void ClickAndSeeNothing(int buttonId)
    {
        ClickClient(twin->PageControl(buttonId));
        MoveAway();
        std::this_thread::sleep_for(std::chrono::milliseconds(kNothingMs));
        EXPECT_TRUE(OtherWindows().empty()) << buttonId;
        EXPECT_EQ(TraceCount("operation ended: "), 0u) << Trace();
        EXPECT_EQ(TraceCount("message box: "), 0u) << Trace();
    }

    // Whether a button stands in the rectangle of the client's page shown,
    // told by the ink of its caption: the page around it is plain there.
    bool ButtonShown(int id, const std::string& name)
    {
        const CRect rect = twin->PageControl(id);
        if (rect.IsRectEmpty())
            return false;
        MoveAway();
        auto shot = GrabSettled(rect);
        if (!shot)
            return false;
        SaveGrab(*shot, name);
        int dark = 0;
        for (int y = 0; y < shot->GetHeight(); ++y)
            for (int col = 0; col < shot->GetWidth(); ++col) {
                const uint32_t p = shot->GetPixel(col, y).GetValue();
                dark += ((p >> 16) & 0xFF) < kCaptionInk && ((p >> 8) & 0xFF) < kCaptionInk && (p & 0xFF) < kCaptionInk;
            }
        return dark > kCaptionPixels;
    }

    TempFolder withoutParams;
};

TEST_F(MissingSensorDataTest, TheCreatePageNamesMissingSensorDataAndProgramWritesNothing)
{
    clientProgramFolder =
        ProgramFolderKeeping(withoutParams, [](const std::string& fileName) { return fileName != kSensorParamFile; });
    StartSim({"--sensors", "2345"});
    StartClient();
    ASSERT_TRUE(WaitForCarPage()) << Trace();
    ChooseRegion(kEurope);
    ChooseVehicle(L"Velsor", L"Fenn", L"2016");
    ASSERT_TRUE(WaitForTrace("SensorParam.xml is missing from the catalog or cannot be read")) << Trace();
    const std::string missing = "support line: " + RedStatus(L"SENSOR_DATA_MISSING");
    EXPECT_TRUE(WaitForTrace(missing)) << Trace();
    const BenchRecordLine before = BenchSensor(kBlank);
    ASSERT_EQ(before.searchId, kBlank) << ReadFile(simFiles.File("bench.txt"));
    const size_t commands = SimCommands().size();

    // The Test page says it, and its Test does nothing.
    auto testLine = GrabSupportLine(kPageTypeTest, "test-page-support-line");
    ASSERT_TRUE(testLine);
    EXPECT_GT(RedPixels(*testLine), kWarningRedPixels);
    EXPECT_TRUE(ButtonShown(kIdStop, "test-page-cancel"));
    ClickAndSeeNothing(kCmdTestSensor);

    // The Create page says it, and Program writes nothing.
    OpenSensorPage(kPageCreateSensor);
    EXPECT_TRUE(WaitForTrace(missing, 2)) << Trace();
    auto createLine = GrabSupportLine(kPageTypeCreate, "create-page-support-line");
    ASSERT_TRUE(createLine);
    EXPECT_GT(RedPixels(*createLine), kWarningRedPixels);
    SaveSettledGrab("create-page");
    // Cancel stays, as on the Test and Copy pages.
    EXPECT_TRUE(ButtonShown(kIdStop, "create-page-cancel"));
    ClickAndSeeNothing(kCmdProgramCreate);
    ClickAndSeeNothing(kCmdGenerateId);

    EXPECT_EQ(SimCommands().size(), commands);
    const BenchRecordLine after = BenchSensor(kBlank);
    EXPECT_EQ(after.held, before.held);
    EXPECT_EQ(after.codeCrc, before.codeCrc);
    EXPECT_TRUE(DailyFiles().empty());
    EXPECT_TRUE(client.Running());
}

} // namespace
