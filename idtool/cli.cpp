#include "idtool/cli.h"

#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "community/profile_names.h"
#include "idtool/accounts.h"
#include "idtool/batch.h"
#include "idtool/commit.h"
#include "idtool/generate.h"
#include "idtool/options.h"
#include "idtool/version.h"

namespace vessmark {

std::string VersionText(std::string_view commit, std::string_view date) {
    std::string text = std::string(kIdToolName) + " " + std::string(kIdToolVersion);
    if (commit.empty()) return text + " (built outside git: no commit recorded)\n";
    return text + " (commit " + std::string(commit) + ", " + std::string(date) + ")\n";
}

namespace {

int Run(const ParsedOptions& parsed, const IdToolIo& io, const std::string& prefix) {
    const Options& options = parsed.options;
    if (options.help) {
        io.write_output(HelpText());
        return kExitConverted;
    }
    if (options.version) {
        io.write_output(VersionText(kBuildCommit, kBuildCommitDate));
        return kExitConverted;
    }
    if (options.generate) {
        io.write_output(GeneratedText(*options.generate));
        return kExitConverted;
    }
    if (!parsed.environment_problem.empty()) {
        io.write_error(prefix + parsed.environment_problem + "\n");
        return kExitUsage;
    }
    std::optional<ProfileNameResolver> resolver;
    if (options.resolve) {
        if (!io.http_get) {
            io.write_error(prefix + "--resolve has no network here\n");
            return kExitUsage;
        }
        resolver.emplace(options.site.origin, options.site.local_test_server, io.http_get,
                         options.timeout);
    }
    if (options.local) return ListLocalAccounts(options, io);
    StreamConverter converter(options, io, resolver ? &*resolver : nullptr);
    if (options.active) {
        if (!ConvertActiveUser(converter, io)) return kExitRejected;
        converter.Flush();
    } else if (options.find_guids) {
        if (ConvertIdsFindingGuids(converter, options, io) == kExitInterrupted) {
            return kExitInterrupted;
        }
    } else {
        ConvertIds(converter, options, io);
    }
    return converter.rejected() ? kExitRejected : kExitConverted;
}

}  // namespace

int RunIdTool(std::span<const std::string_view> args, const IdToolIo& io) {
    const ParsedOptions parsed = ParseOptions(args, io.community_url);
    const std::string prefix = std::string(kIdToolName) + ": ";
    if (!parsed.usage_problem.empty()) {
        io.write_error(prefix + parsed.usage_problem + "\nTry '" + std::string(kIdToolName) +
                       " --help' for more information.\n");
        return kExitUsage;
    }
    // Every write that fails, the help's too, ends the run here; and every failure that
    // is not the input's, with a message a person can act on, never a type's name.
    try {
        return Run(parsed, io, prefix);
    } catch (const EStreamError& error) {
        io.write_error(prefix + error.what() + "\n");
        return kExitStreamFailed;
    } catch (const std::bad_alloc&) {
        // Said without building a text: there may be no memory for one.
        io.write_error("vessmark-id: out of memory\n");
        return kExitInternal;
    } catch (const std::length_error&) {
        // A size past what the library can hold: out of memory all the same.
        io.write_error("vessmark-id: out of memory\n");
        return kExitInternal;
    } catch (const std::filesystem::filesystem_error& error) {
        io.write_error(prefix + "internal failure: " + error.what() + "\n");
        return kExitInternal;
    } catch (const std::system_error& error) {
        // What the standard library throws when std::thread cannot start one.
        io.write_error(prefix + "cannot start a thread: " + error.code().message() + "\n");
        return kExitInternal;
    } catch (const std::exception& error) {
        io.write_error(prefix + "internal failure: " + error.what() + "\n");
        return kExitInternal;
    } catch (...) {
        io.write_error("vessmark-id: internal failure\n");
        return kExitInternal;
    }
}

}  // namespace vessmark
