#pragma once
// Settings chosen in this run that their file did not take (a full disk, a
// read-only data folder, a read-only or blocked "Setup.ini"). They are held
// here, per file, section and key, until a later write of the key is taken
// or the program ends, and every read of the file through CIni or the
// setup-file functions gets them first: a choice the user was told holds
// until the end of the program does, for every reader of it.
//
// Names compare as the profile functions compare them (ASCII case and the
// blanks around them aside). Any thread: the operations read their units on
// their workers.
#include <map>
#include <mutex>
#include <optional>
#include <string>

class CHeldSettings {
public:
    // The one store of the program.
    static CHeldSettings& Instance();

    // What became of a write of [section] key = value to the file: held when
    // the file did not take it, no longer held when it did.
    void AfterWrite(const std::wstring& path, const wchar_t* section, const wchar_t* key, const std::wstring& value,
                    bool taken);
    // The value held for [section] key of the file; none when the file has
    // the value last written.
    std::optional<std::wstring> Find(const std::wstring& path, const wchar_t* section, const wchar_t* key) const;

private:
    // File, section and key as one comparable name.
    static std::wstring NameOf(const std::wstring& path, const wchar_t* section, const wchar_t* key);

    mutable std::mutex m_lock;
    std::map<std::wstring, std::wstring> m_values;
};
