#pragma once
// The rules of the application object that do not need Windows: the title taken from
// the executable's name and the full stop of the error box.

#include <string>
#include <string_view>

namespace vessmark {

// Lower case of one UTF-16 unit, by Unicode's simple mapping, for the scripts a file
// name is likely to be written in: Latin (Basic, Latin-1, Extended-A and B, Additional,
// full-width), Greek, Cyrillic and its supplement, Armenian and Georgian. Every other
// unit is returned as it is. The portable statement of what Windows' own mapping does
// to these blocks, which the program uses (CharLowerBuffW); a test under Wine compares
// the two.
char16_t LowerCaseUnit(char16_t unit);

// The executable's file name without its directory (either slash, or a drive colon),
// cut at its first ".". "C:\\Apps\\VESSMARK.EXE" gives "VESSMARK".
std::u16string_view ApplicationName(std::u16string_view exe_path);

// The application title: ApplicationName, every character after the first in lower
// case. "C:\\Apps\\VESSMARK.EXE" gives "Vessmark".
std::u16string ApplicationTitle(std::u16string_view exe_path);

// The error box text: the message, with "." appended when it is not empty and its last
// character's code is above that of "." (0x2E). A message ending in "'" stays as it is.
std::string ErrorBoxText(std::string_view message);

}  // namespace vessmark
