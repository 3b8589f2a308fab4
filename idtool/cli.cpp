#include "idtool/cli.h"

#include <optional>
#include <string>

#include "idtool/accounts.h"
#include "idtool/batch.h"
#include "idtool/options.h"
#include "idtool/profile_names.h"
#include "idtool/version.h"

namespace vessmark {

namespace {

int Run(const ParsedOptions& parsed, const IdToolIo& io, const std::string& prefix) {
    const Options& options = parsed.options;
    if (options.help) {
        io.write_output(HelpText());
        return kExitConverted;
    }
    if (options.version) {
        io.write_output(std::string(kIdToolName) + " " + std::string(kIdToolVersion) + "\n");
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
    StreamConverter converter(options, io, resolver ? &*resolver : nullptr);
    if (options.local) return ListLocalAccounts(options, io);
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
    // Every write that fails, the help's too, ends the run here.
    try {
        return Run(parsed, io, prefix);
    } catch (const EStreamError& error) {
        io.write_error(prefix + error.what() + "\n");
        return kExitStreamFailed;
    }
}

}  // namespace vessmark
