// What the operation pages say in each state of the connection, on the real
// pages, over the simulated Brelk on the virtual clock: "Ready" only for a
// Brelk connected at the client's version, else the connection's own status.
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
    // What the user was told on the way into the state.
    std::vector<const wchar_t*> told;
};

void PrintTo(const ConnectionCase& c, std::ostream* os) { *os << c.name; }

const ConnectionCase kCases[] = {
    {"connected", Connection::Connected, CDevicePresence::kViewConnected, L"READY", kStatusBlue, {}},
    {"not connected", Connection::NotConnected, CDevicePresence::kViewDisconnected, L"DISCONNECTED", kStatusRed, {}},
    // Its upgrade broke off: half-written, in its loader.
    {"in its loader",
     Connection::InLoader,
     CDevicePresence::kViewNotReady,
     L"UPGRADEERRPR",
     kStatusRed,
     {L"UPGRADEERRPR"}},
    {"its upgrade keeps failing",
     Connection::KeepsFailing,
     CDevicePresence::kViewNotReady,
     L"BRELK_UPGRADE_KEEPS_FAILING",
     kStatusRed,
     {L"UPGRADEERRPR", L"BRELK_UPGRADE_KEEPS_FAILING"}},
    {"silent", Connection::Silent, CDevicePresence::kViewNotReady, L"BRELK_NO_ANSWER", kStatusRed, {}},
    // Not upgraded (the program's brelk.bin is missing): the page says
    // what is wrong, not "Ready".
    {"another version",
     Connection::OtherVersion,
     CDevicePresence::kViewNotReady,
     L"BRELK_FIRMWARE_MISSING",
     kStatusRed,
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
            brelk.sim.SetVersion("");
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
    // Every block is tried three times before an upgrade gives up.
    static constexpr int kTriesOfABlock = 3;
};

TEST_P(ConnectionStateTest, ThePagesSayTheConnection)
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
}

INSTANTIATE_TEST_SUITE_P(Connections, ConnectionStateTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConnectionCase>& c) {
                             std::string name;
                             for (const char* p = c.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
