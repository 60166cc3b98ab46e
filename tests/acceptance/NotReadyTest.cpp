// A Brelk that is there but not ready: the operation pages say so instead of
// "Ready", and one that cannot answer as a Brelk (left in its loader by an
// upgrade that keeps failing) has Program refused with the connection's own
// text before anything reaches it.
#include "AcceptanceTest.h"

#include "Image.h"
#include "OperationPageLayout.h"
#include "PageIds.h"
#include "SensorOperations.h"

#include <algorithm>
#include <csignal>
#include <thread>

namespace {

constexpr int kBoxMs = 60000;
// A press that would start an operation has shown its first status by then.
constexpr int kNothingStartsMs = 3000;

class NotReadyTest : public AcceptanceTest {
protected:
    // The upgrade's failure message, once it is up, closed as the user closes it.
    void CloseFailure(size_t failures)
    {
        ASSERT_TRUE(WaitForTrace("upgrade failure said: ", failures, kBoxMs)) << Trace();
        std::vector<XSession::Window> box;
        ASSERT_TRUE(WaitUntil([&] { return (box = OtherWindows()).size() == 1; }, kBoxMs)) << Trace();
        x.MoveTo(Centre(box.front().rect));
        Key("Return");
        ASSERT_TRUE(WaitUntil([&] { return OtherWindows().empty(); }, 10000));
    }
};

TEST_F(NotReadyTest, ABrelkGivenUpInItsLoaderIsRefusedWithItsOwnTextAndSentNothing)
{
    // Its loader resets at the fourth block of every upgrade: after the
    // second failure in a row the client gives it up, in its loader.
    StartSim({"--version", "V6.10", "--reset-at-block", "3"});
    StartClient();
    CloseFailure(1);
    // Plugged in again, as the first failure asks: the second failure.
    const size_t gone = TraceCount("Brelk connection: DISCONNECTED");
    sim.Signal(SIGUSR1);
    ASSERT_TRUE(WaitForTrace("Brelk connection: DISCONNECTED", gone + 1)) << Trace();
    sim.Signal(SIGUSR2);
    CloseFailure(2);
    ASSERT_TRUE(WaitForTrace("Brelk status: BRELK_UPGRADE_KEEPS_FAILING")) << Trace();

    ASSERT_TRUE(WaitForCarPage()) << Trace();
    ChooseRegion(2);
    ChooseVehicle(L"Velsor", L"Fenn", L"2016");
    const std::string notReady = RedStatus(L"BRELK_UPGRADE_KEEPS_FAILING");
    EXPECT_EQ(LastStatusLine(), notReady) << Trace();
    TypeHexIdOnCreatePage("4038AAA0");
    auto line = GrabStatusLine("create-page-status");
    ASSERT_TRUE(line);
    EXPECT_GT(RedPixels(*line), 20);
    EXPECT_EQ(BluePixels(*line), 0);
    SaveSettledGrab("create-page-not-ready");

    // Program: refused with that text, nothing sent, no operation.
    const std::vector<std::string> before = SimCommands();
    const size_t said = TraceCount("status line: " + notReady);
    const size_t ended = TraceCount("operation ended: ");
    ClickClient(twin->PageControl(kCmdProgramCreate));
    MoveAway();
    ASSERT_TRUE(WaitForTrace("status line: " + notReady, said + 1, 10000)) << Trace();
    std::this_thread::sleep_for(std::chrono::milliseconds(kNothingStartsMs));
    EXPECT_EQ(TraceCount("operation ended: "), ended) << Trace();
    EXPECT_EQ(LastStatusLine(), notReady) << Trace();
    EXPECT_EQ(SimCommands(), before);
    EXPECT_TRUE(OtherWindows().empty());
    EXPECT_TRUE(DailyFiles().empty());
    SaveSettledGrab("program-refused");
    EXPECT_TRUE(client.Running());
}

} // namespace
