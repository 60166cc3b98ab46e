// Print after the identifier base changed: the pages show the sensor just
// programmed, copied or read in the base of the moment, the label names it
// as the Brelk confirmed it, and no question comes for the same sensor. A
// really different identifier in the ID box is still questioned. Real
// clicks and keys on the program's own pages, the operations end to end.
#include "EndToEndFixture.h"

#include "LabelFixture.h"
#include "PageCreateSensor.h"
#include "PageSetup.h"
#include "PrintRegistry.h"

namespace {

constexpr wchar_t kHexText[] = L"4038AAA0";
constexpr wchar_t kDecimalText[] = L"1077455520"; // the same identifier

class PrintAfterBaseChangeTest : public RealPagesTest {
public:
    void SetUp() override
    {
        RealPagesTest::SetUp();
        theApp.m_printSetting = _tagPrintSettingInfo();
        theApp.m_printSetting.printerName = L"Label";
        Open();
        SetIdFormat(L"H");
        Bench();
    }
    void TearDown() override
    {
        theApp.m_printSetting = _tagPrintSettingInfo();
        RealPagesTest::TearDown();
    }
    // The identifier format chosen in the settings page's box, by a key.
    void ChooseIdFormat(bool hex)
    {
        Navigate(kPageSetup);
        auto* settings = PageAs<CPageSetup>(kPageSetup);
        ASSERT_NE(settings, nullptr);
        CMyComboBox* box = settings->GetBox(CPageSetup::kIdFormatBoxId);
        box->SetFocus();
        KeyPress(*box, hex ? VK_UP : VK_DOWN);
        ASSERT_EQ(dlg->GetIni().ReadStringBuf(L"Setup", L"IDFormat"), hex ? L"H" : L"D");
        EXPECT_TRUE(PumpUntil([&] { return !dlg->IsWorkerRunning(); }, 5000));
    }
    // The page shown: by its tab from an operation page, by the main
    // window's navigation from the settings page (whose tabs are others).
    CSensorPageBase* Shown(int pageId)
    {
        if (CurrentId(*dlg) == kPageSetup)
            Navigate(pageId);
        else
            ClickTab(pageId);
        return PageAs<CSensorPageBase>(pageId);
    }
    // The operation button of the page clicked, to the operation's end.
    void RunByClick(CSensorPageBase* page, int command)
    {
        Click(*page->GetButton(command));
        ASSERT_TRUE(WaitForOperation(120000));
    }
    // The create page's identifier box emptied and the text typed into it.
    void TypeId(CPageCreateSensor* page, const std::wstring& text)
    {
        Click(*page->GetEdit());
        KeyPress(*page->GetEdit(), 'A', true);
        TypeText(*page->GetEdit(), text);
        ASSERT_EQ(page->GetIdText(), text);
    }
    // Print clicked; the labels it printed.
    size_t PrintByClick(CSensorPageBase* page)
    {
        GetPrintRegistry().numbers.clear();
        const size_t before = printers.Printed().size();
        Click(*page->GetButton(kIdPrint));
        return printers.Printed().size() - before;
    }
    bool Numbered(const std::wstring& id) const { return GetPrintRegistry().numbers.count(id) != 0; }

    FakePrinterService printers{{L"Label"}, L"Label"};
};

TEST_F(PrintAfterBaseChangeTest, EachPagePrintsItsSensorWithoutAQuestionAfterTheSettingsChangedTheBase)
{
    const struct {
        int pageId;
        int command;
    } rows[] = {{kPageCreateSensor, kCmdProgramCreate},
                {kPageCopySensor, kCmdTestBeforeCopy},
                {kPageTestSensor, kCmdTestSensor}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pageId);
        ChooseIdFormat(true);
        CSensorPageBase* page = Shown(row.pageId);
        ASSERT_NE(page, nullptr);
        // The create page writes the identifier, the others read it back.
        if (row.pageId == kPageCreateSensor)
            TypeId(dynamic_cast<CPageCreateSensor*>(page), L"4038aaa0");
        RunByClick(page, row.command);
        ASSERT_EQ(page->GetStatus(), Text(row.pageId == kPageCreateSensor ? L"PROGRAM_SUCCSSED" : L"TEST_SUCCSSED"));

        ChooseIdFormat(false);
        Shown(row.pageId);
        const std::wstring shown =
            row.pageId == kPageTestSensor ? page->GetResultPane()->GetValues()[0] : page->GetIdText();
        EXPECT_EQ(shown, kDecimalText);
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(PrintByClick(page), 1u);
        EXPECT_TRUE(boxes.AskedBoxes().empty());
        // Named as the Brelk confirmed it, in the base it was written in.
        EXPECT_TRUE(Numbered(std::wstring(kHexText) + L"(H)"));
    }
}

TEST_F(PrintAfterBaseChangeTest, TheCheckBoxOfTheCreatePageChangesTheBaseAndTheSameSensorStillPrints)
{
    ChooseIdFormat(false);
    auto* page = dynamic_cast<CPageCreateSensor*>(Shown(kPageCreateSensor));
    ASSERT_NE(page, nullptr);
    TypeId(page, kDecimalText);
    RunByClick(page, kCmdProgramCreate);
    ASSERT_EQ(page->GetStatus(), Text(L"PROGRAM_SUCCSSED"));

    Click(*page->GetHexCheck());
    EXPECT_EQ(page->GetIdText(), kHexText);
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(PrintByClick(page), 1u);
    EXPECT_TRUE(boxes.AskedBoxes().empty());
    EXPECT_TRUE(Numbered(std::wstring(kDecimalText) + L"(D)"));
}

TEST_F(PrintAfterBaseChangeTest, AnotherIdentifierInTheBoxIsStillQuestioned)
{
    auto* page = dynamic_cast<CPageCreateSensor*>(Shown(kPageCreateSensor));
    ASSERT_NE(page, nullptr);
    TypeId(page, L"4038aaa0");
    RunByClick(page, kCmdProgramCreate);
    ASSERT_EQ(page->GetStatus(), Text(L"PROGRAM_SUCCSSED"));
    ChooseIdFormat(false);
    Shown(kPageCreateSensor);

    // The next identifier typed, in the new base: another sensor.
    TypeId(page, L"1077455521");
    ScriptedMessageBoxes cancel({IDCANCEL});
    EXPECT_EQ(PrintByClick(page), 0u);
    ASSERT_EQ(cancel.AskedBoxes().size(), 1u);
    EXPECT_EQ(cancel.AskedBoxes()[0].text,
              L"The ID box shows 1077455521, but the last sensor the Brelk confirmed is 4038AAA0.\n"
              L"Print the label of 4038AAA0?");
}

} // namespace
