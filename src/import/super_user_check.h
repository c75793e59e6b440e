#pragma once

#include <string_view>

namespace k27305 {

class OdbcConnection;

// Whether `user` is an enabled Tessary super user whose password is `password`, asked of the database over
// the open root connection (the database compares the password with its salted hash; both travel as bound
// parameters). Throws when the database cannot answer.
bool CheckSuperUser(OdbcConnection& root, std::string_view user, std::string_view password);

}  // namespace k27305
