// What the operation pages say and do in each state of the connection, on
// the real pages with real clicks, over the simulated Brelk on the virtual
// clock: "Ready" only for a Brelk connected at the client's version, else the
// connection's own status; a Brelk that cannot answer as a Brelk (in its
// loader, or silent) has Program, Test and Check refused with that status
// before anything is sent to it; one that answers another version keeps
// working.
#include "EndToEndFixture.h"

#include "BrelkUpgrade.h"
#include "DevicePresence.h"
#include "SensorPageBase.h"

#include <cctype>
#include <cerrno>

namespace {

enum class Connection { Connected, NotConnected, InLoader, KeepsFailing, Silent, OtherVersion };

struct ConnectionCase {
    const char* name;
    Connection connection;
    int view;
    // The pages' status after a vehicle is chosen.
    const wchar_t* pageStatus;
    COLORREF colour;
    // What Program, Test and Check are refused with; null: they run.
    const wchar_t* refusal;
    // What the user was told on the way into the state.
    std::vector<const wchar_t*> told;
};

void PrintTo(const ConnectionCase& c, std::ostream* os) { *os << c.name; }

const ConnectionCase kCases[] = {
    {"connected", Connection::Connected, CDevicePresence::kViewConnected, L"READY", kStatusBlue, nullptr, {}},
    {"not connected",
     Connection::NotConnected,
     CDevicePresence::kViewDisconnected,
     L"DISCONNECTED",
     kStatusRed,
     L"CAN_NOT_OPEN_COM_PORT",
     {}},
    // Its upgrade broke off: half-written, in its loader.
    {"in its loader",
     Connection::InLoader,
     CDevicePresence::kViewNotReady,
     L"UPGRADEERRPR",
     kStatusRed,
     L"UPGRADEERRPR",
     {L"UPGRADEERRPR"}},
    {"its upgrade keeps failing",
     Connection::KeepsFailing,
     CDevicePresence::kViewNotReady,
     L"BRELK_UPGRADE_KEEPS_FAILING",
     kStatusRed,
     L"BRELK_UPGRADE_KEEPS_FAILING",
     {L"UPGRADEERRPR", L"BRELK_UPGRADE_KEEPS_FAILING"}},
    {"silent",
     Connection::Silent,
     CDevicePresence::kViewNotReady,
     L"BRELK_NO_ANSWER",
     kStatusRed,
     L"BRELK_NO_ANSWER",
     {}},
    // Not upgraded (the program's brelk.bin is missing): the page says
    // what is wrong, not "Ready"; it speaks the protocol, so it works.
    {"another version",
     Connection::OtherVersion,
     CDevicePresence::kViewNotReady,
     L"BRELK_FIRMWARE_MISSING",
     kStatusRed,
     nullptr,
     {L"BRELK_FIRMWARE_MISSING"}},
};

class ConnectionStateTest : public EndToEndTest, public ::testing::WithParamInterface<ConnectionCase> {
public:
    void SetUp() override
    {
        realPages = true;
        EndToEndTest::SetUp();
    }

protected:
    // The upgrade's image: the sample catalog's brelk.bin. The scenarios'
    // own catalog has none, as a program whose brelk.bin went missing.
    void UpgradeFromTheSample() { dlg->GetUpgrade().SetCatalogPath(std::string(BRELK_SAMPLE_BIN) + "/catalog.data"); }
    void Plug(bool in)
    {
        brelk.port.Unplug(!in);
        brelk.port.FailOpen(in ? 0 : ENOENT);
        DeviceMap::SetSource([in] {
            std::vector<DeviceMapEntry> ports;
            if (in)
                ports.push_back({"\\Device\\USBSER000", "COM3", "/dev/null"});
            return std::optional<std::vector<DeviceMapEntry>>(ports);
        });
        if (!in)
            brelk.sim.DropPending();
        dlg->SendMessage(WM_DEVICECHANGE, in ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, 0);
    }
    void Enter(Connection connection)
    {
        switch (connection) {
        case Connection::Connected: break;
        case Connection::NotConnected: Plug(false); break;
        case Connection::InLoader:
            UpgradeFromTheSample();
            brelk.loader.StartInLoader();
            brelk.loader.FailBlockData(0, kTriesOfABlock);
            Plug(true);
            break;
        case Connection::KeepsFailing:
            UpgradeFromTheSample();
            brelk.loader.StartInLoader();
            brelk.loader.FailBlockData(0, 2 * kTriesOfABlock);
            Plug(true);
            // Plugged in again, as the text asks: the second failure in a row.
            Plug(false);
            Plug(true);
            break;
        case Connection::Silent:
            // Nothing answers: no version, no loader, no sensor exchange.
            brelk.loader.StartSilent();
            Plug(true);
            break;
        case Connection::OtherVersion:
            brelk.sim.SetVersion(std::string("V6.10\0", 6));
            Plug(true);
            break;
        }
    }
    void ChooseTheVehicle()
    {
        dlg->SendMessage(WM_PAGE_ACTION, MsgParam::Of(static_cast<const CYear*>(year.get())), kActionVehicle);
    }
    CSensorPageBase* SensorPage(int pageId) { return PageAs<CSensorPageBase>(pageId); }
    static void Click(Wnd& wnd)
    {
        const CRect r = wnd.GetClientRect();
        MouseClick(wnd, CPoint(r.Width() / 2, r.Height() / 2));
        RunEvents(20);
    }
    // A press on the page's button, to the operation's end; what the Brelk
    // took meanwhile.
    std::vector<uint8_t> PressAndWait(int pageId, int button)
    {
        Navigate(pageId);
        CSensorPageBase* page = SensorPage(pageId);
        EXPECT_NE(page, nullptr);
        if (!page || !page->GetButton(button))
            return {};
        const size_t before = brelk.sim.Commands().size();
        Click(*page->GetButton(button));
        EXPECT_TRUE(WaitForOperation(120000));
        const std::vector<uint8_t> all = brelk.sim.Commands();
        return std::vector<uint8_t>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
    }

    // Every block is tried three times before an upgrade gives up.
    static constexpr int kTriesOfABlock = 3;
    static constexpr uint8_t kCommandFrame = 0xF1;
};

TEST_P(ConnectionStateTest, ThePagesSayTheConnectionAndOnlyABrelkThatCanAnswerIsAsked)
{
    const ConnectionCase& c = GetParam();
    Open();
    SetIdFormat(L"H");
    Bench();
    {
        ScriptedMessageBoxes boxes;
        Enter(c.connection);
        std::vector<std::wstring> told;
        for (const auto& box : boxes.AskedBoxes())
            told.push_back(box.text);
        std::vector<std::wstring> expected;
        for (const wchar_t* key : c.told)
            expected.push_back(Text(key));
        EXPECT_EQ(told, expected);
    }
    EXPECT_EQ(dlg->GetDevicePresence().GetConnectView(), c.view);

    ChooseTheVehicle();
    for (int pageId : {kPageTestSensor, kPageCopySensor, kPageCreateSensor}) {
        SCOPED_TRACE(pageId);
        CSensorPageBase* page = SensorPage(pageId);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetStatus(), Text(c.pageStatus));
        EXPECT_EQ(page->GetStatusText()->GetTextColor(), c.colour);
    }

    struct Press {
        int page;
        int button;
    };
    for (const Press press : {Press{kPageTestSensor, kCmdCheckSensor}, Press{kPageTestSensor, kCmdTestSensor},
                              Press{kPageCreateSensor, kCmdProgramCreate}}) {
        SCOPED_TRACE(press.button);
        if (press.page == kPageCreateSensor) {
            Navigate(kPageCreateSensor);
            SensorPage(kPageCreateSensor)->SetIdText(L"4038AAA0");
        }
        const std::vector<uint8_t> taken = PressAndWait(press.page, press.button);
        CSensorPageBase* page = SensorPage(press.page);
        if (c.refusal) {
            EXPECT_EQ(page->GetStatus(), Text(c.refusal));
            EXPECT_EQ(page->GetStatusText()->GetTextColor(), kStatusRed);
            EXPECT_TRUE(taken.empty()) << taken.size() << " commands reached the Brelk";
        } else {
            EXPECT_GT(std::count(taken.begin(), taken.end(), kCommandFrame), 0) << "no sensor was asked";
        }
    }
    if (!c.refusal) {
        EXPECT_EQ(SensorPage(kPageCreateSensor)->GetStatus(), Text(L"PROGRAM_SUCCSSED"));
        EXPECT_TRUE(Holds(kNewId));
    } else {
        EXPECT_FALSE(Holds(kNewId));
        EXPECT_EQ(DailyLines(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Connections, ConnectionStateTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConnectionCase>& c) {
                             std::string name;
                             for (const char* p = c.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// While the Brelk is being upgraded its status stands on the pages and the
// window takes no input: a click on Program starts nothing.
TEST_F(ConnectionStateTest, WhileTheBrelkIsUpgradedTheWindowTakesNoPress)
{
    Open();
    SetIdFormat(L"H");
    Bench();
    Navigate(kPageCreateSensor);
    CSensorPageBase* page = SensorPage(kPageCreateSensor);
    ASSERT_NE(page, nullptr);
    page->SetIdText(L"4038AAA0");
    UpgradeFromTheSample();
    brelk.sim.SetVersion(std::string("V6.10\0", 6));
    std::wstring statusDuring;
    bool enabledDuring = true;
    bool startedDuring = true;
    brelk.loader.OnBlock(1, [&] {
        RunOnUiThread([&] {
            statusDuring = page->GetStatus();
            enabledDuring = dlg->IsWindowEnabled();
            Click(*page->GetButton(kCmdProgramCreate));
            startedDuring = g_bBusy != 0 || dlg->IsWorkerRunning();
        });
    });
    Plug(true);
    EXPECT_EQ(statusDuring, Text(L"BRELK_UPGRADING"));
    EXPECT_FALSE(enabledDuring);
    EXPECT_FALSE(startedDuring) << "an operation started during the upgrade";
    const std::vector<uint8_t> taken = brelk.sim.Commands();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), kCommandFrame), 0);
    EXPECT_EQ(dlg->GetDevicePresence().GetConnectView(), CDevicePresence::kViewConnected);
    EXPECT_EQ(page->GetStatus(), Text(L"CONNECTED"));
}

} // namespace
