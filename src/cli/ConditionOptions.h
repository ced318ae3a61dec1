#pragma once

#include <string>
#include <vector>

#include "cli/CliSupport.h"

namespace qb::cli {

// --conditions FILE.cnd and --where EXPR, the two ways a command is given a condition set.
inline const std::vector<OptionSpec> kConditionOptions = {{"conditions", true}, {"where", true}};

// One row of a --where expression as typed: how it joins the row before ("and", "or", or after
// ";" nothing), the field name ("Field" or "Database~Field") and the operator and value texts.
struct WhereRow {
  std::string link;         // "", "and", "or"
  bool groupStart = false;  // a ";" stands before this row
  std::string field;
  std::string op;
  std::string value;
};

// Splits EXPR into rows: blank-separated tokens, a value with blanks in double quotes (a quote
// inside doubled), "and" / "or" in either letter case between rows, ";" between groups. A row is
// FIELD OP [VALUE] with OP one of = < > <> <= >= .. !!; a missing or "" value is empty. False
// with `error` set when EXPR does not parse.
bool parseWhere(const std::string& expression, std::vector<WhereRow>& rows, std::string& error);

// Opens the Database for a command that selects records: its links are resolved (linked
// Databases opened from the same folder), it is the active Database and the selection engine is
// installed (searches stop on Ctrl-C). The linked Databases are opened with the same access.
// kSuccess or the exit status.
int openForSelection(Session& session, const DatabasePath& path, Access access);

// Makes the --conditions or --where given in `args` the active Database's condition set, its
// values prepared as the condition dialog's OK prepares them. Without either option nothing
// changes. A file that cannot be read or names Databases or fields that are not open, an
// expression that does not parse or a value refused on preparation print why and give kRefused;
// otherwise kSuccess.
int applyConditionOptions(Session& session, const Args& args, const char* command);

// Makes the index named by --index (letter case ignored) the browsing order, or index 1 without
// the option. kSuccess, or kRefused (with the reason printed) when there is no such index.
int applyIndexOption(Session& session, const Args& args, const char* command, const DatabasePath& path);

// Whether either condition option was given.
bool hasConditionOptions(const Args& args);

}  // namespace qb::cli
