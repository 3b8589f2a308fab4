#pragma once
// The accounts of this computer: --active, the one signed in to Steam (Windows'
// registry value, or Steam's registry.vdf), and --local, every one Steam's
// loginusers.vdf lists, with what Steam keeps beside them.

#include "idtool/batch.h"
#include "idtool/io.h"
#include "idtool/options.h"

namespace vessmark {

// Converts the signed-in account as if it were an argument; false, with the reason
// written to io's messages, when there is none.
bool ConvertActiveUser(StreamConverter& converter, const IdToolIo& io);

// Writes every account Steam lists as options ask. Returns the exit code.
int ListLocalAccounts(const Options& options, const IdToolIo& io);

}  // namespace vessmark
