// The operations against a Brelk in its loader, with nothing to refuse them:
// it fell into its loader without the client seeing it arrive so. A loader
// runs no sensor firmware, so a blank sensor held at it is never reached:
// every run ends with no sensor found, nothing written, nothing recorded,
// and never a success.
#include "EndToEndFixture.h"

namespace {

constexpr uint8_t kCommandFrameKind = 0xF1;

class BrelkInLoaderTest : public EndToEndTest {};

TEST_F(BrelkInLoaderTest, EveryOperationOnABrelkInItsLoaderEndsWithNoSensorFound)
{
    const struct {
        const char* what;
        int pageId;
        int command;
        std::wstring (*failure)();
    } cases[] = {
        {"Program", kPageCreateSensor, kCmdProgramCreate, [] { return Failure(L"NO_SENSOR_PROGRAM", -2, 433); }},
        {"Test", kPageTestSensor, kCmdTestSensor, [] { return Text(L"TEST_FAULT"); }},
        {"Check Sensor", kPageTestSensor, kCmdCheckSensor, [] { return Text(L"CHECK_FAULT"); }},
    };
    Open();
    SetIdFormat(L"H");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<FaultySensor> bench = Bench();
        brelk.loader.StartInLoader();
        // Nothing stands in the way: the client saw no Brelk in its loader arrive.
        ASSERT_EQ(dlg->BrelkCannotAnswerStatus(), L"");
        const size_t before = brelk.sim.Commands().size();
        if (c.command == kCmdProgramCreate) {
            CreateSensor();
        } else {
            Run(c.pageId, c.command);
        }
        StandInOperationPage* page = Page(c.pageId);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->LastStatus(), c.failure());
        EXPECT_EQ(page->LastColour(), kStatusRed);
        // The run asked the Brelk for its sensors; the loader passed none of it on.
        const std::vector<uint8_t> all = brelk.sim.Commands();
        EXPECT_NE(std::find(all.begin() + static_cast<long>(before), all.end(), kCommandFrameKind), all.end());
        EXPECT_EQ(bench->Exchanges(), 0);
        EXPECT_EQ(brelk.frames.RequestCount(), 0u);
        // Nor did it show the failure signal: a loader shows none.
        EXPECT_TRUE(Signals().empty());
        EXPECT_FALSE(Holds(kNewId));
        EXPECT_EQ(DailyLines(), 0u);
        EXPECT_TRUE(brelk.loader.InLoader());
    }
}

} // namespace
