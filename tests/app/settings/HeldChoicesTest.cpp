// Choices that "Setup.ini" cannot take hold for the rest of the run, as the
// note about them says: the settings page shows them when it comes back, the
// create page's hexadecimal box follows them, a hexadecimal identifier typed
// there is programmed whole, and the operations read the same units. A
// folder stands where the file should be: what even root cannot write, as it
// can a read-only folder. Real keys and clicks on the program's own pages,
// the operations end to end.
#include "EndToEndFixture.h"

#include "PageCreateSensor.h"
#include "PageSetup.h"
#include "SensorReadout.h"

#include <filesystem>

namespace {

class HeldChoicesTest : public RealPagesTest {
protected:
    void SetUp() override
    {
        RealPagesTest::SetUp();
        data.Folder().Write("Setup.ini", "[Setup]\r\nIDFormat=D\r\nPressure=PSI\r\nTemperature=F\r\n");
        Open();
        Bench();
        std::filesystem::remove(blocked);
        std::filesystem::create_directory(blocked);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(blocked);
        RealPagesTest::TearDown();
    }
    CPageSetup* Settings()
    {
        Navigate(kPageSetup);
        return PageAs<CPageSetup>(kPageSetup);
    }
    CPageCreateSensor* Create()
    {
        Navigate(kPageCreateSensor);
        return PageAs<CPageCreateSensor>(kPageCreateSensor);
    }
    int Item(CPageSetup* page, int box) { return page->GetBox(box)->GetCurSel(); }

    const std::string blocked = data.Folder().File("Setup.ini");
};

} // namespace

TEST_F(HeldChoicesTest, TheSettingsPageAndTheCreatePageKeepWhatTheFileDidNotTake)
{
    ScriptedMessageBoxes boxes;
    CPageSetup* settings = Settings();
    ASSERT_NE(settings, nullptr);
    const struct {
        const char* what;
        int box;
        UINT key;
        int item;
    } choices[] = {
        {"hexadecimal", CPageSetup::kIdFormatBoxId, VK_UP, 0},
        {"kPa", CPageSetup::kPressureBoxId, VK_DOWN, 1},
        {"Celsius", CPageSetup::kTemperatureBoxId, VK_DOWN, 1},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.what);
        CMyComboBox* box = settings->GetBox(c.box);
        box->SetFocus();
        KeyPress(*box, c.key);
        EXPECT_EQ(Item(settings, c.box), c.item);
    }
    // Told once, naming the file.
    ASSERT_EQ(boxes.AskedBoxes().size(), 1u);
    EXPECT_EQ(boxes.AskedBoxes()[0].text,
              Text(L"SETTINGS_NOT_SAVED") + L"\n" + Utf8ToWide(data.Path()) + L"/Setup.ini");

    // The create page: the box ticked, a hexadecimal identifier typed whole
    // and programmed whole.
    CPageCreateSensor* create = Create();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->GetHexCheck()->GetCheck(), BST_CHECKED);
    EXPECT_TRUE(create->IsHexMode());
    Click(*create->GetEdit());
    TypeText(*create->GetEdit(), L"4038aaa0");
    EXPECT_EQ(create->GetIdText(), L"4038aaa0");
    Grab("held-choices-create-page");
    Click(*create->GetButton(kCmdProgramCreate));
    ASSERT_TRUE(WaitForOperation(120000));
    EXPECT_EQ(create->GetStatus(), Text(L"PROGRAM_SUCCSSED"));
    EXPECT_TRUE(Holds(kNewId));

    // The operations read the same base and units.
    EXPECT_TRUE(dlg->IsHexIdFormat());
    const DisplayUnits units = ReadDisplayUnits(dlg->GetIni());
    EXPECT_EQ(units.pressure, L"KPA");
    EXPECT_EQ(units.temperature, L"C");

    // The settings page, come back to, shows the choices.
    ASSERT_EQ(Settings(), settings);
    for (const auto& c : choices) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Item(settings, c.box), c.item);
    }
    Grab("held-choices-settings-page");

    // The other way: the box unticked on the create page, the settings page
    // shows decimal. Nothing was saved in between, so nobody is told again.
    create = Create();
    const CRect check = create->GetHexCheck()->GetClientRect();
    MouseClick(*create->GetHexCheck(), CPoint(check.Width() / 2, check.Height() / 2));
    RunEvents(20);
    EXPECT_FALSE(create->IsHexMode());
    EXPECT_EQ(Item(Settings(), CPageSetup::kIdFormatBoxId), 1);
    EXPECT_FALSE(dlg->IsHexIdFormat());
    EXPECT_EQ(boxes.AskedBoxes().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}
