#include "HeldSettings.h"

#include <algorithm>

namespace {

// Stands between the parts of a name: no file, section or key holds it.
constexpr wchar_t kPartSeparator = L'\n';

std::wstring ProfileName(const wchar_t* name)
{
    std::wstring s = name ? name : L"";
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c + (L'a' - L'A'));
    return s;
}

} // namespace

CHeldSettings& CHeldSettings::Instance()
{
    static CHeldSettings store;
    return store;
}

std::wstring CHeldSettings::NameOf(const std::wstring& path, const wchar_t* section, const wchar_t* key)
{
    // The file functions take either separator.
    std::wstring file = path;
    std::replace(file.begin(), file.end(), L'\\', L'/');
    return file + kPartSeparator + ProfileName(section) + kPartSeparator + ProfileName(key);
}

void CHeldSettings::AfterWrite(const std::wstring& path, const wchar_t* section, const wchar_t* key,
                               const std::wstring& value, bool taken)
{
    if (path.empty() || !section || !key)
        return;
    const std::wstring name = NameOf(path, section, key);
    std::lock_guard<std::mutex> lock(m_lock);
    if (taken)
        m_values.erase(name);
    else
        m_values[name] = value;
}

std::optional<std::wstring> CHeldSettings::Find(const std::wstring& path, const wchar_t* section,
                                                const wchar_t* key) const
{
    if (path.empty() || !section || !key)
        return std::nullopt;
    const std::wstring name = NameOf(path, section, key);
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}
