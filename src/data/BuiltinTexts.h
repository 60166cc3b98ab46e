#pragma once
// The program's own English texts: the shipped English language file, built
// into the program when it is built (the source is a build product), so that
// a window never lacks a text when a language file, or a key in one, is
// missing or cannot be read.
#include <string_view>

// The English language file's text, as the build found it.
std::string_view BuiltinEnglishXml();
