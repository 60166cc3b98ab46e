#include "Language.h"

#include "Markup.h"

#include "CodePage.h"
#include "Paths.h"

namespace {

constexpr wchar_t kLanguageFolder[] = L"/Language/";
// The built-in English's own name, as the language box lists it.
constexpr wchar_t kBuiltinNameKey[] = L"BUILTIN_LANGUAGE";

} // namespace

CLanguage::CLanguage(std::string_view builtinXml) : texts(std::make_shared<TextMap>())
{
    auto table = std::make_shared<TextMap>();
    CMarkup xml;
    if (!builtinXml.empty() && xml.SetDocUtf8(std::string(builtinXml)))
        ReadItems(xml, *table);
    builtin = std::move(table);
    langConfigPath = GetExeFolderW() + kLanguageFolder + L"LangConfig.xml";
    LoadLangConfig();
}

std::wstring CLanguage::GetExeFolderW()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (exeFolder.empty())
        exeFolder = Utf8ToWide(GetProgramFolder());
    return exeFolder;
}

int CLanguage::LoadLangConfig()
{
    std::lock_guard<std::mutex> load(m_loadLock);
    const int result = ReadLangConfig();
    std::unique_lock<std::shared_mutex> lock(m_lock);
    configResult = result;
    return result;
}

int CLanguage::ReadLangConfig()
{
    CMarkup xml;
    if (!xml.Load(langConfigPath))
        return -1;
    if (!xml.FindElem(L"Root"))
        return 1;
    if (!xml.FindChildElem(L"Langs"))
        return 2;
    std::vector<_tagLangItem> list;
    xml.IntoElem();
    while (xml.FindChildElem(L"Lang"))
        list.push_back({xml.GetChildAttrib(L"Key"), xml.GetChildAttrib(L"Code"), L"", xml.GetChildAttrib(L"FileName")});
    xml.OutOfElem();
    int result = 3;
    if (xml.FindChildElem(L"AddiMultiLangs")) {
        xml.IntoElem();
        while (xml.FindChildElem(L"Item")) {
            const std::wstring key = xml.GetChildAttrib(L"Key");
            for (_tagLangItem& lang : list)
                if (lang.Key == key) {
                    lang.AddiName = xml.GetChildAttrib(L"Value");
                    break;
                }
        }
        xml.OutOfElem();
        result = 0;
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    languages = std::move(list);
    return result;
}

std::wstring CLanguage::GetLanguageFile(const std::wstring& code)
{
    const std::wstring folder = GetExeFolderW();
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const _tagLangItem& lang : languages)
        if (lang.Code == code)
            return folder + kLanguageFolder + lang.FileName;
    return {};
}

int CLanguage::ReadItems(CMarkup& xml, TextMap& table)
{
    if (!xml.FindElem(L"Root"))
        return 1;
    if (!xml.FindChildElem(L"Items"))
        return 2;
    xml.IntoElem();
    while (xml.FindChildElem(L"Item"))
        table.emplace(xml.GetChildAttrib(L"Key"), xml.GetChildAttrib(L"Value")); // the first of a key stays
    if (auto it = table.find(L"ABOUTBOX"); it != table.end())
        it->second += L"(&A)...";
    if (auto it = table.find(L"UNIT_F"); it != table.end() && it->second.empty())
        it->second = L"\u00B0F";
    if (auto it = table.find(L"UNIT_C"); it != table.end() && it->second.empty())
        it->second = L"\u00B0C";
    return 0;
}

int CLanguage::LoadLanguage(const std::wstring& code)
{
    std::lock_guard<std::mutex> load(m_loadLock);
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (code == currentCode)
            return 0;
    }
    const std::wstring file = GetLanguageFile(code);
    auto table = std::make_shared<TextMap>();
    int result = -1;
    if (!file.empty()) {
        CMarkup xml;
        if (xml.Load(file))
            result = ReadItems(xml, *table);
    }

    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (result == 0) {
        texts = std::move(table);
        currentCode = code;
        unreadableFile.clear();
        return 0;
    }
    // No language is current: what shows is the built-in English, the same
    // at this start as at the next, and a later choice of the language reads
    // its file again.
    texts = std::make_shared<TextMap>();
    currentCode.clear();
    if (!file.empty())
        unreadableFile = file;
    else if ((configResult != 0 && configResult != 3) || languages.empty())
        unreadableFile = langConfigPath;
    else
        unreadableFile.clear(); // a code no language has: no file to name
    return result;
}

std::wstring CLanguage::UnreadableFile() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return unreadableFile;
}

int CLanguage::GetText(std::wstring_view key, std::wstring& text) const
{
    text.clear();
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const TextMap* table : {texts.get(), builtin.get()})
        if (auto it = table->find(key); it != table->end()) {
            text = it->second;
            return 0;
        }
    return 1;
}

std::wstring CLanguage::GetText(std::wstring_view key) const
{
    std::wstring text;
    GetText(key, text);
    return text;
}

std::vector<_tagLangItem> CLanguage::GetLanguages() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return languages;
}

std::vector<_tagLangItem> CLanguage::GetChoices() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (!languages.empty())
        return languages;
    const auto name = builtin->find(std::wstring_view(kBuiltinNameKey));
    if (name == builtin->end())
        return {};
    return {_tagLangItem{L"", kBuiltinCode, name->second, L""}};
}

std::wstring CLanguage::GetCurrentCode() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return currentCode;
}

CLanguage& GetLanguageManager()
{
    static CLanguage instance;
    return instance;
}

std::wstring FillText(std::wstring text, const std::vector<std::wstring>& values)
{
    size_t at = 0;
    for (const std::wstring& value : values) {
        at = text.find(L"%s", at);
        if (at == std::wstring::npos) {
            text += L" " + value;
            at = text.size();
            continue;
        }
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}
