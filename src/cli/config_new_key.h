#pragma once

#include "command_registry.h"

namespace k27305::cli {

// "config new-key": context.args[0] is "new-key".
int NewKey(CommandContext& context, const char* command_name);

}  // namespace k27305::cli
