#pragma once

#include <string>

namespace qb {

class Workspace;

// The slot in which the Workspace has the Database `name` of `directory` open (folders compared
// as the paths they resolve to, names ignoring letter case), or 0. The table's own opens refuse
// a second open by it; file management refuses to delete or rename such a Database.
int openSlotOf(Workspace& ws, const std::string& directory, const std::string& name);

}  // namespace qb
