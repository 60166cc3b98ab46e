#include "ImageProblemText.h"

#include "CodePage.h"
#include "Language.h"

std::wstring ImageProblemText(const ImageProblem& problem)
{
    const CLanguage& language = GetLanguageManager();
    switch (problem.fault) {
    case ImageFault::None: return std::wstring();
    case ImageFault::ContainerMissing:
        return L" " + FillText(language.GetText(L"FIRMWARE_FILE_MISSING"), {Utf8ToWide(problem.container)});
    case ImageFault::ImageMissing:
        return L" " + FillText(language.GetText(L"FIRMWARE_IMAGE_MISSING"),
                               {Utf8ToWide(problem.container), Utf8ToWide(problem.member)});
    case ImageFault::ContainerDamaged:
    case ImageFault::ImageDamaged:
        return L" " + FillText(language.GetText(L"FIRMWARE_FILE_DAMAGED"), {Utf8ToWide(problem.container)});
    }
    return std::wstring();
}
