#include "TextArguments.h"

std::wstring FillTextArguments(std::wstring text, std::initializer_list<std::wstring> arguments)
{
    size_t at = 0;
    for (const std::wstring& argument : arguments) {
        at = text.find(L"%s", at);
        if (at == std::wstring::npos) {
            text += L" " + argument;
            at = text.size();
            continue;
        }
        text.replace(at, 2, argument);
        // The argument's own text is never taken for a mark.
        at += argument.size();
    }
    return text;
}
