#pragma once

#include "command_registry.h"

namespace k27305::cli {

// "config set-password KEY" and "config set-password --database": context.args[0] is "set-password".
int SetPassword(CommandContext& context, const char* command_name);

}  // namespace k27305::cli
