#include "ImageProblemText.h"

#include "CodePage.h"
#include "Language.h"

#include <initializer_list>
#include <vector>

namespace {

std::wstring WithNames(const std::wstring& text, std::initializer_list<std::string> names)
{
    std::vector<std::wstring> values;
    for (const std::string& name : names)
        values.push_back(Utf8ToWide(name));
    return FillText(text, values);
}

} // namespace

std::wstring ImageProblemText(const ImageProblem& problem)
{
    const CLanguage& language = GetLanguageManager();
    switch (problem.fault) {
    case ImageFault::None: return std::wstring();
    case ImageFault::ContainerMissing:
        return L" " + WithNames(language.GetText(L"FIRMWARE_FILE_MISSING"), {problem.container});
    case ImageFault::ImageMissing:
        return L" " + WithNames(language.GetText(L"FIRMWARE_IMAGE_MISSING"), {problem.container, problem.member});
    case ImageFault::ContainerDamaged:
    case ImageFault::ImageDamaged:
        return L" " + WithNames(language.GetText(L"FIRMWARE_FILE_DAMAGED"), {problem.container});
    }
    return std::wstring();
}
