#pragma once
// Language texts that name things ("The printer \"%s\" did not take the
// label.") are filled here rather than handed to printf: a translation is
// outside input, and a "%d" or one "%s" too many in it must not read an
// argument that was never passed.
#include <initializer_list>
#include <string>

// Each "%s" of the text in turn replaced by the next argument; arguments left
// over are appended after a blank, so a translation without the mark still
// names them; "%s" beyond the arguments stays as it is.
std::wstring FillTextArguments(std::wstring text, std::initializer_list<std::wstring> arguments);
