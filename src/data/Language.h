#pragma once
// The user-interface texts: every visible text is looked up by an upper-case
// key in the current language. "Language/LangConfig.xml" beside the program
// lists the languages; each language's string file, in the same folder, maps
// keys to texts.
//
// Where the chosen language's file cannot be read, or lacks a key, the text
// is the program's own English (BuiltinTexts.h): a window never shows an
// empty caption, and UnreadableFile() names the file a user should be told of.
//
// Worker threads read texts while the UI thread may load another language:
// a load builds the new table aside and swaps it in at once, so a reader sees
// either the old texts or the new ones, never a table being filled.
#include "BuiltinTexts.h"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

class CMarkup;

// One available language.
struct _tagLangItem {
    std::wstring Key;
    std::wstring Code;     // the settings' language code, e.g. "EN"
    std::wstring AddiName; // the display name, empty unless LangConfig.xml gives one
    std::wstring FileName; // the string file inside the Language folder
};

class CLanguage {
public:
    // Reads the language list; no language is loaded yet, so every text is
    // the built-in one. `builtinXml` is a language file's text: the shipped
    // English, or none at all (texts of the files alone).
    explicit CLanguage(std::string_view builtinXml = BuiltinEnglishXml());
    CLanguage(const CLanguage&) = delete;
    CLanguage& operator=(const CLanguage&) = delete;

    // 0 languages and additional names read; 3 no "AddiMultiLangs" (the
    // languages are read); 2 no "Langs"; 1 no "Root"; -1 the file cannot be
    // read or is not well-formed.
    int LoadLangConfig();
    // Loads the texts of the language whose Code equals `code` exactly. 0 when
    // loaded or already current; -1 no such language, or its file cannot be
    // read or is not well-formed; 1 no "Root"; 2 no "Items". On failure no
    // language is current and the built-in English texts show.
    int LoadLanguage(const std::wstring& code);
    // The file the last load could not read: the language's file, or
    // LangConfig.xml when it gave no list of languages. Empty when that load
    // succeeded, or failed only for a code no language has.
    std::wstring UnreadableFile() const;
    // 0 and the text when the key (exact) is present in the language, or
    // else in the built-in texts; 1 and empty when neither has it.
    int GetText(std::wstring_view key, std::wstring& text) const;
    // The text, or empty.
    std::wstring GetText(std::wstring_view key) const;
    // The string file of the first language of that code, or empty.
    std::wstring GetLanguageFile(const std::wstring& code);
    // The program folder, without a trailing separator.
    std::wstring GetExeFolderW();

    // Copies of the language list and the current code.
    std::vector<_tagLangItem> GetLanguages() const;
    std::wstring GetCurrentCode() const;
    // The languages a user may choose: the list, or when LangConfig.xml gives
    // none, the built-in English alone (code kBuiltinCode, no file), so that
    // a language box never stands empty while the window shows English.
    // Empty only for a manager without built-in texts and without a list.
    std::vector<_tagLangItem> GetChoices() const;

    // The code of the built-in English: the language of the window while no
    // language is loaded.
    static constexpr const wchar_t* kBuiltinCode = L"EN";

private:
    using TextMap = std::map<std::wstring, std::wstring, std::less<>>;

    // LoadLangConfig's reading, without the lock of loads.
    int ReadLangConfig();
    // Reads the "Item"s of a language file's text into a table; 0, or the
    // result of LoadLanguage for a file without "Root" (1) or "Items" (2).
    static int ReadItems(CMarkup& xml, TextMap& table);

    std::wstring exeFolder;
    std::wstring langConfigPath;
    std::vector<_tagLangItem> languages;
    std::shared_ptr<const TextMap> texts;
    std::wstring currentCode;
    std::wstring unreadableFile;
    int configResult = -1;                  // what the last LoadLangConfig gave
    std::shared_ptr<const TextMap> builtin; // set once, at construction

    mutable std::shared_mutex m_lock; // guards the fields above for readers
    std::mutex m_loadLock;            // one load at a time
};

// The single language manager, created on the first call.
CLanguage& GetLanguageManager();

// A text with each "%s" in turn replaced by the next value; values left over
// are appended after a space, so a translation without the mark still shows
// them; "%s" beyond the values stays as it is. Texts that name things are
// filled here rather than handed to printf: a translation is outside input,
// and a "%d" or one "%s" too many in it must not read a value never passed.
std::wstring FillText(std::wstring text, const std::vector<std::wstring>& values);
