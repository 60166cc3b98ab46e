#include "Language.h"
#include "CodePage.h"
#include "DataFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <thread>

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

class LanguageTest : public ::testing::Test {
protected:
    LanguageTest() : program("BRELK_PROGRAM_DIR", tmp.Path()) {}

    void WriteConfig(const std::vector<FixtureLang>& langs, const Items* addi = nullptr)
    {
        tmp.Write("Language/LangConfig.xml", MakeLangConfigXml(langs, addi));
    }
    void WriteStrings(const std::string& file, const Items& items)
    {
        tmp.Write("Language/" + file, MakeLanguageXml(items));
    }

    TempFolder tmp;
    ScopedEnv program;
};

TEST_F(LanguageTest, LanguageListAndItsResults)
{
    const Items addi{
        {"English", "English (demo)"}, {"Nobody", "x"}, {"Deutsch", "Deutsch (Demo)"}, {"English", "second match"}};
    WriteConfig({{"English", "EN", "en.xml"}, {"Deutsch", "DE", "de.xml"}, {"English", "EN2", "en2.xml"}}, &addi);
    CLanguage lang;
    const auto list = lang.GetLanguages();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Code, L"EN");
    EXPECT_EQ(list[0].AddiName, L"second match"); // each item names the first language of its key
    EXPECT_EQ(list[1].AddiName, L"Deutsch (Demo)");
    EXPECT_EQ(list[2].AddiName, L"");
    EXPECT_EQ(list[1].FileName, L"de.xml");
    EXPECT_EQ(lang.GetExeFolderW(), std::wstring(tmp.Path().begin(), tmp.Path().end()));
    EXPECT_EQ(lang.GetLanguageFile(L"DE"), lang.GetExeFolderW() + L"/Language/de.xml");
    EXPECT_EQ(lang.GetLanguageFile(L"de"), L"");
    EXPECT_EQ(lang.LoadLangConfig(), 0);

    const struct {
        const char* text;
        int result;
        size_t languages; // kept from before on 1 and 2
    } cases[] = {
        {"<Root><Langs><Lang Key=\"K\" Code=\"C\" FileName=\"f\"/></Langs></Root>", 3, 1},
        {"<Root><Other/></Root>", 2, 1},
        {"<Top/>", 1, 1},
        {"<Root><Langs>", -1, 1},
        {"<Root><AddiMultiLangs/><Langs/></Root>", 3, 0}, // AddiMultiLangs only counts after Langs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tmp.Write("Language/LangConfig.xml", c.text);
        EXPECT_EQ(lang.LoadLangConfig(), c.result);
        EXPECT_EQ(lang.GetLanguages().size(), c.languages);
    }
    std::remove(tmp.File("Language/LangConfig.xml").c_str());
    EXPECT_EQ(lang.LoadLangConfig(), -1);
    CLanguage none;
    EXPECT_TRUE(none.GetLanguages().empty());
    EXPECT_EQ(none.LoadLanguage(L"EN"), -1);
}

TEST_F(LanguageTest, TextsOfALanguage)
{
    WriteConfig({{"English", "EN", "English.xml"}, {"Deutsch", "DE", "Deutsch.xml"}});
    WriteStrings(
        "English.xml",
        {{"BTN_PROGRAM", "Program"}, {"BTN_PROGRAM", "Second"}, {"ABOUTBOX", "About"}, {"UNIT_C", ""}, {"EMPTY", ""}});
    WriteStrings("Deutsch.xml", {{"BTN_PROGRAM", "Programmieren"}, {"UNIT_F", ""}, {"UNIT_C", "Grad C"}});
    // The files' texts alone, without the program's own English.
    CLanguage lang{std::string_view()};
    std::wstring text = L"stale";
    EXPECT_EQ(lang.GetText(L"BTN_PROGRAM", text), 1); // nothing loaded yet
    EXPECT_EQ(text, L"");

    ASSERT_EQ(lang.LoadLanguage(L"EN"), 0);
    EXPECT_EQ(lang.GetCurrentCode(), L"EN");
    EXPECT_EQ(lang.GetText(L"BTN_PROGRAM"), L"Program");
    EXPECT_EQ(lang.GetText(L"ABOUTBOX"), L"About(&A)...");
    EXPECT_EQ(lang.GetText(L"UNIT_C"), L"\u00B0C");
    EXPECT_EQ(lang.GetText(L"UNIT_F", text), 1); // absent stays absent
    EXPECT_EQ(lang.GetText(L"EMPTY", text), 0);
    EXPECT_EQ(lang.GetText(L"btn_program", text), 1);

    // The same code again does not read the file.
    WriteStrings("English.xml", {{"BTN_PROGRAM", "Changed"}});
    EXPECT_EQ(lang.LoadLanguage(L"EN"), 0);
    EXPECT_EQ(lang.GetText(L"BTN_PROGRAM"), L"Program");

    ASSERT_EQ(lang.LoadLanguage(L"DE"), 0);
    EXPECT_EQ(lang.GetText(L"BTN_PROGRAM"), L"Programmieren");
    EXPECT_EQ(lang.GetText(L"UNIT_F"), L"\u00B0F");
    EXPECT_EQ(lang.GetText(L"UNIT_C"), L"Grad C");
    EXPECT_EQ(lang.GetText(L"ABOUTBOX", text), 1);

    // A failure leaves no language loaded (what shows then is the built-in
    // English, none here), and the next load of the same code reads again.
    tmp.Write("Language/English.xml", "<Root><Other/></Root>");
    EXPECT_EQ(lang.LoadLanguage(L"EN"), 2);
    tmp.Write("Language/English.xml", "<Top/>");
    EXPECT_EQ(lang.LoadLanguage(L"EN"), 1);
    tmp.Write("Language/English.xml", "<Root><Items>");
    EXPECT_EQ(lang.LoadLanguage(L"EN"), -1);
    EXPECT_EQ(lang.LoadLanguage(L"de"), -1);
    EXPECT_EQ(lang.LoadLanguage(L"XX"), -1);
    EXPECT_EQ(lang.GetCurrentCode(), L"");
    EXPECT_EQ(lang.GetText(L"BTN_PROGRAM", text), 1);
    ASSERT_EQ(lang.LoadLanguage(L"DE"), 0);
    EXPECT_EQ(lang.GetText(L"BTN_PROGRAM"), L"Programmieren");
}

// The program carries the shipped English file: what the build put beside it.
TEST_F(LanguageTest, TheBuiltInTextsAreTheShippedEnglishFile)
{
    std::ifstream in(std::string(BRELK_SAMPLE_BIN) + "/Language/English.xml", std::ios::binary);
    std::stringstream shipped;
    shipped << in.rdbuf();
    ASSERT_FALSE(shipped.str().empty());
    EXPECT_EQ(BuiltinEnglishXml(), shipped.str());
}

// Where the chosen language's file, or a key in it, cannot be had, the text is
// the one the shipped English file gives; the file that could not be read is
// named, LangConfig.xml when it gives no languages.
TEST_F(LanguageTest, WhatCannotBeReadShowsTheBuiltInEnglishAndNamesTheFile)
{
    const std::string english(BuiltinEnglishXml());
    const Items germanWithout{{"BTN_PROGRAM", "Programmieren"}, {"ABOUTBOX", "Über"}}; // no BRELK_NOT_READY
    const std::vector<FixtureLang> both{{"English", "EN", "English.xml"}, {"Deutsch", "DE", "Deutsch.xml"}};

    // What the whole English file gives, read as a file.
    WriteConfig(both);
    tmp.Write("Language/English.xml", english);
    CLanguage fromFile{std::string_view()};
    ASSERT_EQ(fromFile.LoadLanguage(L"EN"), 0);
    const wchar_t* const keys[] = {L"BTN_PROGRAM", L"BRELK_NOT_READY", L"PROGRAM_STOPPED", L"UNIT_F", L"ID_RANGE"};

    const std::wstring folder = CLanguage{std::string_view()}.GetExeFolderW() + L"/Language/";
    const struct {
        const char* what;
        std::function<void()> damage;
        const wchar_t* code;
        int result;
        const wchar_t* unreadable;  // in the Language folder; null: none
        const wchar_t* programText; // what BTN_PROGRAM reads
    } cases[] = {
        {"English.xml missing", [&] { std::remove(tmp.File("Language/English.xml").c_str()); }, L"EN", -1,
         L"English.xml", nullptr},
        {"English.xml cut in half", [&] { tmp.Write("Language/English.xml", english.substr(0, english.size() / 2)); },
         L"EN", -1, L"English.xml", nullptr},
        {"a German file without some keys", [&] { WriteStrings("Deutsch.xml", germanWithout); }, L"DE", 0, nullptr,
         L"Programmieren"},
        {"LangConfig.xml missing", [&] { std::remove(tmp.File("Language/LangConfig.xml").c_str()); }, L"EN", -1,
         L"LangConfig.xml", nullptr},
        {"LangConfig.xml cut", [&] { tmp.Write("Language/LangConfig.xml", "<Root><Langs><Lang Key=\"Eng"); }, L"DE", -1,
         L"LangConfig.xml", nullptr},
        {"LangConfig.xml without languages", [&] { tmp.Write("Language/LangConfig.xml", "<Root><Other/></Root>"); },
         L"EN", -1, L"LangConfig.xml", nullptr},
        {"a code no language has", [] {}, L"FR", -1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(both);
        tmp.Write("Language/English.xml", english);
        c.damage();
        CLanguage lang;
        EXPECT_EQ(lang.LoadLanguage(c.code), c.result);
        EXPECT_EQ(lang.UnreadableFile(), c.unreadable ? folder + c.unreadable : L"");
        EXPECT_EQ(lang.GetCurrentCode(), c.result == 0 ? c.code : L"");
        EXPECT_EQ(lang.GetText(L"BTN_PROGRAM"), c.programText ? c.programText : fromFile.GetText(L"BTN_PROGRAM"));
        // Every other key reads as the English file has it, its special keys too.
        for (const wchar_t* key : keys) {
            std::wstring text;
            EXPECT_EQ(lang.GetText(key, text), 0) << WideToUtf8(key);
            if (std::wstring(key) != L"BTN_PROGRAM") {
                EXPECT_EQ(text, fromFile.GetText(key)) << WideToUtf8(key);
            }
        }
        // A key no file has stays absent.
        std::wstring none = L"stale";
        EXPECT_EQ(lang.GetText(L"NO_SUCH_KEY", none), 1);
        EXPECT_EQ(none, L"");
    }
}

// A language that loads after one that did not is current, and nothing is
// named any more; a failed language is read again when chosen again.
TEST_F(LanguageTest, ALanguageThatLoadsLaterEndsTheFailure)
{
    WriteConfig({{"English", "EN", "English.xml"}, {"Deutsch", "DE", "Deutsch.xml"}});
    WriteStrings("Deutsch.xml", {{"BTN_PROGRAM", "Programmieren"}});
    CLanguage lang;
    EXPECT_EQ(lang.LoadLanguage(L"EN"), -1);
    EXPECT_NE(lang.UnreadableFile(), L"");
    EXPECT_EQ(lang.LoadLanguage(L"EN"), -1); // read again, not taken as current
    ASSERT_EQ(lang.LoadLanguage(L"DE"), 0);
    EXPECT_EQ(lang.UnreadableFile(), L"");
    EXPECT_EQ(lang.GetText(L"BTN_PROGRAM"), L"Programmieren");
    WriteStrings("English.xml", {{"BTN_PROGRAM", "Program (file)"}});
    ASSERT_EQ(lang.LoadLanguage(L"EN"), 0);
    EXPECT_EQ(lang.GetText(L"BTN_PROGRAM"), L"Program (file)");
}

TEST_F(LanguageTest, ReadersSeeWholeTablesWhileTheLanguageChanges)
{
    Items en, de;
    for (int i = 0; i < 500; ++i) {
        en.emplace_back("K" + std::to_string(i), "en");
        de.emplace_back("K" + std::to_string(i), "de");
    }
    WriteConfig({{"English", "EN", "en.xml"}, {"Deutsch", "DE", "de.xml"}});
    WriteStrings("en.xml", en);
    WriteStrings("de.xml", de);
    CLanguage lang;
    ASSERT_EQ(lang.LoadLanguage(L"EN"), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> missing{0};
    std::thread reader([&] {
        std::wstring text;
        while (!stop)
            for (int i = 0; i < 500; i += 37)
                if (lang.GetText(L"K" + std::to_wstring(i), text) != 0 || (text != L"en" && text != L"de"))
                    ++missing;
    });
    for (int round = 0; round < 40; ++round)
        ASSERT_EQ(lang.LoadLanguage(round % 2 ? L"EN" : L"DE"), 0);
    stop = true;
    reader.join();
    EXPECT_EQ(missing, 0);
}

TEST(LanguageText, IsFilledWithWhatItIsGivenAndNothingElse)
{
    struct Case {
        const wchar_t* format;
        std::initializer_list<std::wstring> names;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"The printer \"%s\" did not take the label.", {L"Label"}, L"The printer \"Label\" did not take the label."},
        {L"%s, %s and %s", {L"a", L"b", L"c"}, L"a, b and c"},
        {L"%s shows %s", {L"%s", L"x"}, L"%s shows x"}, // a name is never taken for a mark
        {L"%s and %s", {L"one"}, L"one and %s"},        // marks beyond the names stay
        {L"no mark", {L"Label"}, L"no mark Label"},     // a name without its mark is still said
        {L"%d %s", {L"Label"}, L"%d Label"},            // only names are filled
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillText(c.format, c.names), c.expected);
}

} // namespace
