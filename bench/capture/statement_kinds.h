#pragma once
// What the import uses a statement for, read from its text; the benchmark counts statements by these kinds.

#include <string>
#include <string_view>
#include <vector>

namespace k27305::bench {

// The kinds in the order the benchmark reports them.
const std::vector<std::string>& StatementKinds();
// One of StatementKinds().
std::string_view StatementKind(std::string_view sql);

// What a replay leaves out: the set-up that the driver sends by itself on every new connection (a replay's
// own connections send it too) and the release of the import's prepared plans (which a replay never made).
bool LeftOutOfReplays(std::string_view sql);
// BEGIN, COMMIT, ROLLBACK, SAVEPOINT and RELEASE.
bool IsTransactionControl(std::string_view sql);
// An INSERT, UPDATE or DELETE, or the call of a routine that writes (write, delete, set).
bool MayChangeRows(std::string_view sql);

}  // namespace k27305::bench
