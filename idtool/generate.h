#pragma once
// vessmark-id --generate: the man page and the shells' completions, written from the
// command line's tables (options, --field's names, --generate's kinds, exit statuses), as
// ripgrep writes its own. The text depends on nothing but the sources: the packages are
// built from it and stay reproducible.

#include <string>
#include <string_view>

#include "idtool/options.h"

namespace vessmark {

// The whole text of a kind, with "\n" line ends (PowerShell's has "\r\n", written as
// they are on every system).
std::string GeneratedText(GenerateKind kind);

// The shells' completions.
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();
std::string PowerShellCompletion();

// "name" for "NAME": an option's argument as the manual and the shells name it.
std::string Lowercase(std::string_view text);

// An option's help cut to a phrase, for the shells to show beside it.
std::string OptionSummary(const OptionInfo& option);

namespace manual {
// The man page's prose, as written: before the sections made from the tables, and after.
extern const std::string_view kProse;
extern const std::string_view kFilesAndExamples;
}  // namespace manual

}  // namespace vessmark
