// The program's questions in German read German all through: their text and
// Qt's own buttons, in the real message box a technician answers. The grabs
// land in the build folder's "grabs".
#include "EndToEndFixture.h"

#include "Language.h"
#include "MessageBoxWatcher.h"
#include "PageCopySensor.h"
#include "PageCreateSensor.h"

namespace {

class GermanQuestionTest : public RealPagesTest {
public:
    void TearDown() override
    {
        SetMessageBoxService(&unexpectedBoxes);
        RealPagesTest::TearDown();
    }
    // A click on the page's button, as a user makes it.
    static void ClickButton(CSensorPageBase& page, int id)
    {
        CCustButton* button = page.GetButton(id);
        ASSERT_NE(button, nullptr) << id;
        const CRect r = button->GetClientRect();
        MouseClick(*button, CPoint(r.Width() / 2, r.Height() / 2));
    }
};

TEST_F(GermanQuestionTest, TheSeveralSensorsQuestionHasJaAndNeinAndNeinProgramsNothing)
{
    Open();
    SetIdFormat(L"H");
    Bench();
    auto second =
        std::make_shared<SimProgrammableSensor>(static_cast<uint16_t>(kBlankId + 1), protocol, 0x7100, 0x0411);
    second->SetIdentity("PSN-0002");
    brelk.frames.AddSensor(second);
    // German chosen, as the settings page's language box tells the main window.
    dlg->OnLanguageChanged(L"DE");
    ASSERT_EQ(GetLanguageManager().GetCurrentCode(), L"DE");

    Navigate(kPageCreateSensor);
    CPageCreateSensor* page = PageAs<CPageCreateSensor>(kPageCreateSensor);
    ASSERT_NE(page, nullptr);
    page->SetIdText(L"10000000");
    // The real box, answered by its "Nein" as a user reads it.
    SetMessageBoxService(nullptr);
    MessageBoxWatcher watcher(L"Nein", GrabFolder(), "question-german");
    ClickButton(*page, kCmdProgramCreate);
    ASSERT_TRUE(WaitForOperation(120000));

    const auto seen = watcher.SeenBoxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"2 Sensoren gefunden. Alle programmieren?");
    EXPECT_EQ(seen[0].caption, L"Hinweis");
    EXPECT_EQ(seen[0].buttons, (std::vector<std::wstring>{L"Ja", L"Nein"}));
    EXPECT_FALSE(seen[0].grabPath.empty());
    // No: neither sensor was written.
    EXPECT_NE(sensor->ConfiguredId(), 0x10000000u);
    EXPECT_NE(second->ConfiguredId(), 0x10000000u);
}

// Program on the copy page before a test read the sensor to copy: the box
// says what to press, in German.
TEST_F(GermanQuestionTest, TheCopyPageAsksInGermanForTheSensorToCopy)
{
    Open();
    dlg->OnLanguageChanged(L"DE");
    ASSERT_EQ(GetLanguageManager().GetCurrentCode(), L"DE");
    Navigate(kPageCopySensor);
    CPageCopySensor* page = PageAs<CPageCopySensor>(kPageCopySensor);
    ASSERT_NE(page, nullptr);
    SetMessageBoxService(nullptr);
    MessageBoxWatcher watcher(L"OK", GrabFolder(), "copy-id-missing-german");
    ClickButton(*page, kCmdProgramCopy);
    ASSERT_TRUE(PumpUntil([&] { return !watcher.SeenBoxes().empty(); }, 10000));

    const auto seen = watcher.SeenBoxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text,
              L"Fehler:\nKeine Sensor-ID vorhanden. Bitte [Pr\u00FCfen] dr\u00FCcken, um die Sensor-ID zu lesen.");
    EXPECT_EQ(seen[0].caption, L"Brelk RDKS-Werkzeug");
    EXPECT_FALSE(seen[0].grabPath.empty());
    EXPECT_EQ(g_bBusy, 0); // nothing started
}

} // namespace
