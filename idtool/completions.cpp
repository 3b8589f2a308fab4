// The shells' completions of vessmark-id, each in its shell's own way, written from the
// options' table: the options, --field's names (convert/'s fields and --local's),
// --generate's kinds and --steam-dir's folders. Numbers are left to the user.

#include <string>
#include <vector>

#include "idtool/generate.h"

namespace vessmark {

namespace {

constexpr std::string_view kWrittenBy = "written by vessmark-id --generate ";

// The names an option's value may be; empty for a folder or a number.
std::vector<std::string_view> ValuesOf(const OptionInfo& option) {
    std::vector<std::string_view> names;
    switch (option.completes) {
        case ValueCompletion::FieldName:
            for (const IdFieldInfo& info : kIdFields) names.push_back(info.name);
            for (const AccountFieldInfo& info : kAccountFields) names.push_back(info.name);
            break;
        case ValueCompletion::GenerateKind:
            for (const GenerateKindInfo& info : kGenerateKinds) names.push_back(info.name);
            break;
        case ValueCompletion::None:
        case ValueCompletion::Directory:
            break;
    }
    return names;
}

std::string Joined(const std::vector<std::string_view>& words) {
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty()) text.push_back(' ');
        text.append(word);
    }
    return text;
}

enum class Quoting { Posix, Fish, PowerShell };

// text between single quotes: in a POSIX shell a quote ends the string, is written
// escaped and starts it again; fish escapes a quote or a backslash with a backslash;
// PowerShell doubles a quote.
std::string Quoted(std::string_view text, Quoting quoting = Quoting::Posix) {
    const bool fish = quoting == Quoting::Fish;
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out.append(fish ? "\\'" : quoting == Quoting::PowerShell ? "''" : "'\\''");
        } else if (c == '\\' && fish) {
            out.append("\\\\");
        } else {
            out.push_back(c);
        }
    }
    return out + "'";
}

}  // namespace

std::string BashCompletion() {
    std::string out = "# bash completion for vessmark-id, ";
    out.append(kWrittenBy).append("complete-bash\n");
    out.append(
        "_vessmark_id() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    # --name=value: bash breaks the word at the equals sign.\n"
        "    if [[ $cur == = ]]; then\n"
        "        cur=\n"
        "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
        "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
        "    fi\n"
        "    COMPREPLY=()\n"
        "    case $prev in\n");
    std::vector<std::string_view> numbers;
    for (const OptionInfo& option : kOptions) {
        if (option.argument.empty()) continue;
        if (option.completes == ValueCompletion::Directory) {
            out.append("        ")
                .append(option.name)
                .append(
                    ")\n"
                    "            compopt -o filenames 2>/dev/null\n"
                    "            mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
                    "            return ;;\n");
        } else if (const auto values = ValuesOf(option); !values.empty()) {
            out.append("        ").append(option.name).append(")\n");
            out.append("            mapfile -t COMPREPLY < <(compgen -W ")
                .append(Quoted(Joined(values)))
                .append(" -- \"$cur\")\n            return ;;\n");
        } else {
            numbers.push_back(option.name);
        }
    }
    if (!numbers.empty()) {
        std::string joined;
        for (const std::string_view name : numbers) {
            joined.append(joined.empty() ? "" : "|").append(name);
        }
        out.append("        ").append(joined).append(") return ;;\n");
    }
    std::vector<std::string_view> names;
    for (const OptionInfo& option : kOptions) {
        names.push_back(option.name);
        if (!option.short_name.empty()) names.push_back(option.short_name);
    }
    out.append("    esac\n    if [[ $cur == -* ]]; then\n");
    out.append("        mapfile -t COMPREPLY < <(compgen -W ")
        .append(Quoted(Joined(names)))
        .append(" -- \"$cur\")\n    fi\n}\ncomplete -F _vessmark_id vessmark-id\n");
    return out;
}

std::string ZshCompletion() {
    std::string out = "#compdef vessmark-id\n# zsh completion for vessmark-id, ";
    out.append(kWrittenBy).append("complete-zsh\n\n_arguments -s -S \\\n");
    for (const OptionInfo& option : kOptions) {
        // In brackets, zsh's description: a bracket or colon in it is escaped.
        std::string about;
        for (const char c : OptionSummary(option)) {
            if (c == '[' || c == ']' || c == ':' || c == '\\') about.push_back('\\');
            about.push_back(c);
        }
        std::string rest = option.argument.empty() ? "" : "=";
        rest.append("[").append(about).append("]");
        if (!option.argument.empty()) {
            rest.append(":").append(Lowercase(option.argument)).append(":");
            if (option.completes == ValueCompletion::Directory) {
                rest.append("_directories");
            } else if (const auto values = ValuesOf(option); !values.empty()) {
                rest.append("(").append(Joined(values)).append(")");
            } else {
                rest.append(" ");
            }
        }
        // An option that acts alone excludes everything else.
        const std::string_view alone = option.alone ? "(- *)" : "";
        out.append("  ");
        if (option.short_name.empty()) {
            out.append(Quoted(std::string(alone) + std::string(option.name) + rest));
        } else {
            if (!alone.empty()) out.append(Quoted(alone));
            out.append("{").append(option.short_name).append(",").append(option.name);
            out.append("}").append(Quoted(rest));
        }
        out.append(" \\\n");
    }
    out.append("  '*:id: '\n");
    return out;
}

std::string FishCompletion() {
    std::string out = "# fish completion for vessmark-id, ";
    out.append(kWrittenBy).append("complete-fish\n");
    // An id is typed, never a file's name.
    out.append("complete -c vessmark-id -f\n");
    for (const OptionInfo& option : kOptions) {
        out.append("complete -c vessmark-id");
        if (!option.short_name.empty()) {
            out.append(" -s ").append(option.short_name.substr(1));
        }
        out.append(" -l ").append(option.name.substr(2));
        if (!option.argument.empty()) {
            out.append(" -x");
            if (option.completes == ValueCompletion::Directory) {
                out.append(" -a '(__fish_complete_directories (commandline -ct))'");
            } else if (const auto values = ValuesOf(option); !values.empty()) {
                out.append(" -a ").append(Quoted(Joined(values), Quoting::Fish));
            }
        }
        out.append(" -d ").append(Quoted(OptionSummary(option), Quoting::Fish)).append("\n");
    }
    return out;
}

std::string PowerShellCompletion() {
    // Written with CR LF, Windows' own line end, which the program keeps as it is.
    std::string text = "# PowerShell completion for vessmark-id, ";
    text.append(kWrittenBy).append("complete-powershell\n");
    text.append(
        "# Load it in a session, or from $PROFILE for every session:\n"
        "#   . .\\vessmark-id.ps1\n"
        "Register-ArgumentCompleter -Native -CommandName 'vessmark-id', 'vessmark-id.exe' "
        "-ScriptBlock {\n"
        "    param($wordToComplete, $commandAst, $cursorPosition)\n"
        "    $options = @(\n");
    for (const OptionInfo& option : kOptions) {
        for (const std::string_view name : {option.short_name, option.name}) {
            if (name.empty()) continue;
            text.append("        ,@(").append(Quoted(name, Quoting::PowerShell)).append(", ");
            text.append(Quoted(OptionSummary(option), Quoting::PowerShell)).append(")\n");
        }
    }
    text.append("    )\n    $values = @{\n");
    std::vector<std::string_view> folders;
    for (const OptionInfo& option : kOptions) {
        if (option.completes == ValueCompletion::Directory) folders.push_back(option.name);
        const auto values = ValuesOf(option);
        if (values.empty()) continue;
        text.append("        ").append(Quoted(option.name, Quoting::PowerShell)).append(" = @(");
        for (const std::string_view value : values) {
            text.append(Quoted(value, Quoting::PowerShell))
                .append(&value == &values.back() ? ")\n" : ", ");
        }
    }
    text.append("    }\n    $folders = @(");
    for (const std::string_view name : folders) {
        text.append(Quoted(name, Quoting::PowerShell)).append(&name == &folders.back() ? "" : ", ");
    }
    text.append(
        ")\n"
        "    # The word before the one completed: the option a value is for.\n"
        "    $before = @($commandAst.CommandElements |\n"
        "        Where-Object { $_.Extent.StartOffset -lt $cursorPosition })\n"
        "    if ($wordToComplete -and $before.Count -gt 0) {\n"
        "        $before = @($before | Select-Object -SkipLast 1)\n"
        "    }\n"
        "    $previous = if ($before.Count -gt 1) { $before[-1].ToString() } else { '' }\n"
        "    $prefix = ''\n"
        "    if ($wordToComplete -match '^(--[a-z0-9-]+)=(.*)$') {\n"
        "        $previous = $Matches[1]\n"
        "        $prefix = $previous + '='\n"
        "        $wordToComplete = $Matches[2]\n"
        "    }\n"
        "    if ($values.ContainsKey($previous)) {\n"
        "        $values[$previous] | Where-Object { $_ -like \"$wordToComplete*\" } |\n"
        "            ForEach-Object {\n"
        "                [System.Management.Automation.CompletionResult]::new(\n"
        "                    $prefix + $_, $_, 'ParameterValue', $_)\n"
        "            }\n"
        "    } elseif ($folders -contains $previous) {\n"
        "        Get-ChildItem -Directory -Path \"$wordToComplete*\" -ErrorAction "
        "SilentlyContinue |\n"
        "            ForEach-Object {\n"
        "                [System.Management.Automation.CompletionResult]::new(\n"
        "                    $prefix + $_.FullName, $_.Name, 'ProviderContainer', "
        "$_.FullName)\n"
        "            }\n"
        "    } elseif ($wordToComplete -like '-*') {\n"
        "        $options | Where-Object { $_[0] -like \"$wordToComplete*\" } |\n"
        "            ForEach-Object {\n"
        "                [System.Management.Automation.CompletionResult]::new(\n"
        "                    $_[0], $_[0], 'ParameterName', $_[1])\n"
        "            }\n"
        "    }\n"
        "}\n");
    std::string out;
    for (const char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

}  // namespace vessmark
