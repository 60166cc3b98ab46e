// A choice that "Setup.ini" does not take holds for the rest of the run: every
// reader of the file, through CIni or the setup-file functions, reads it as
// written, until a later write of the same key is taken.
#include "HeldSettings.h"
#include "Ini.h"
#include "SettingsFileObstacles.h"
#include "SetupFile.h"
#include "TempFolder.h"

#include "CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

CIni IniOf(const std::wstring& path)
{
    CIni ini;
    ini.path = path;
    return ini;
}

std::wstring FileOf(const TempFolder& folder) { return Utf8ToWide(folder.File("Setup.ini")); }

} // namespace

// What may stand where the file should be, and what every reader then reads
// of the choices written to it: the choices, whether the file took them or not.
TEST(HeldSettings, EveryReaderReadsTheChoicesWhateverStandsWhereTheFileShouldBe)
{
    const std::string old = "[Setup]\nIDFormat=D\nCarsStyle=1\nLanguage=EN\n[PrintSetting]\nLogoTitle=Old\n";
    for (const SettingsFileObstacle& c : SettingsFileObstacles()) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::unique_ptr<ReadOnlyPath> hold;
        c.arrange(folder, "Setup.ini", old, hold);
        if (hold && !hold->Made()) {
            ADD_FAILURE() << hold->Why();
            continue;
        }
        const std::wstring path = FileOf(folder);

        // The writers: the create page's spelling of the key, the region and
        // language, the print settings.
        EXPECT_EQ(IniOf(path).WriteString(L"H", L"Setup", L"IdFormat"), c.taken ? 1 : 0);
        _tagSetupInfo setup;
        setup.carsStyle = 4;
        setup.language = L"DE";
        EXPECT_EQ(SaveSetupInfo(setup, path), c.taken);
        _tagPrintSettingInfo print;
        print.logoTitle = L"Workshop";
        print.paperWidth = 62.0f;
        EXPECT_EQ(SavePrintSetting(path, print), c.taken);

        // The readers, another object on the same file, another spelling.
        EXPECT_EQ(IniOf(path).ReadStringBuf(L"SETUP", L"IDFormat"), L"H");
        EXPECT_TRUE(IdFormatIsHex(IniOf(path).ReadStringAlloc(L"Setup", L" idformat ")));
        _tagSetupInfo setupBack;
        LoadSetupInfo(path, setupBack);
        EXPECT_EQ(setupBack.carsStyle, 4);
        EXPECT_EQ(setupBack.language, L"DE");
        _tagPrintSettingInfo printBack;
        LoadPrintSetting(path, printBack);
        EXPECT_EQ(printBack.logoTitle, L"Workshop");
        EXPECT_FLOAT_EQ(printBack.paperWidth, 62.0f);
        std::wstring text;
        ReadSetupString(text, path, L"Setup", L"IDFormat");
        EXPECT_EQ(text, L"H");

        // What stood there is as it was when the file did not take them.
        hold.reset();
        if (!c.taken && fs::is_regular_file(folder.File("Setup.ini"))) {
            EXPECT_EQ(folder.Read("Setup.ini"), old);
        } else if (!c.taken) {
            EXPECT_TRUE(fs::is_directory(folder.File("Setup.ini")));
        }
    }
}

// A held choice goes once the file takes a write of its key, and only of its
// key; it is held for its own file alone.
TEST(HeldSettings, AChoiceIsHeldUntilTheFileTakesItsKey)
{
    TempFolder folder, other;
    const std::wstring path = FileOf(folder);
    const std::string blocked = folder.File("Setup.ini");
    other.Write("Setup.ini", "[Setup]\nTemperature=F\n");
    const CIni ini = IniOf(path);
    const auto read = [&](const wchar_t* key) { return ini.ReadStringBuf(L"Setup", key); };

    const struct {
        const char* what;
        bool fileInTheWay;
        const wchar_t* key;
        const wchar_t* value;
        const wchar_t* pressure;    // then read
        const wchar_t* temperature; // then read
    } steps[] = {
        {"kPa, not taken", true, L"Pressure", L"KPA", L"KPA", L""},
        {"Celsius, not taken", true, L"Temperature", L"C", L"KPA", L"C"},
        {"bar, taken", false, L"Pressure", L"BAR", L"BAR", L"C"},
        {"Celsius still held", false, nullptr, nullptr, L"BAR", L"C"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.fileInTheWay)
            fs::create_directory(blocked);
        else if (fs::is_directory(blocked))
            fs::remove(blocked);
        if (step.key) {
            EXPECT_EQ(ini.WriteString(step.value, L"Setup", step.key), step.fileInTheWay ? 0 : 1);
        }
        EXPECT_EQ(read(L"Pressure"), step.pressure);
        EXPECT_EQ(read(L"Temperature"), step.temperature);
    }
    // The file holds what it took; the pressure is read from it again, as it
    // stands, the temperature still as chosen.
    EXPECT_EQ(folder.Read("Setup.ini"), "[Setup]\nPressure=BAR\n");
    folder.Write("Setup.ini", "[Setup]\nPressure=PSI\nTemperature=F\n");
    EXPECT_EQ(read(L"Pressure"), L"PSI");
    EXPECT_EQ(read(L"Temperature"), L"C");
    // Another file knows nothing of it.
    EXPECT_EQ(IniOf(FileOf(other)).ReadStringBuf(L"Setup", L"Temperature"), L"F");
    // Once its key is taken, the temperature is the file's too.
    EXPECT_EQ(ini.WriteString(L"F", L"setup", L"TEMPERATURE"), 1);
    folder.Write("Setup.ini", "[Setup]\nTemperature=C\n");
    EXPECT_EQ(read(L"Temperature"), L"C");
    folder.Write("Setup.ini", "[Setup]\nTemperature=F\n");
    EXPECT_EQ(read(L"Temperature"), L"F");
}
