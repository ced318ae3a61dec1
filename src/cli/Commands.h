#pragma once

#include <string>
#include <vector>

#include "cli/CliSupport.h"

namespace qb::cli {

// One qbsutil command: its name, a one-line summary, its full help and its own options (the
// common ones are added to every command).
struct Command {
  const char* name;
  const char* summary;
  const char* help;
  std::vector<OptionSpec> options;
  int (*run)(const Args& args);
};

int runCreate(const Args& args);
int runAdd(const Args& args);
int runList(const Args& args);
int runDelete(const Args& args);
int runReindex(const Args& args);
int runRepair(const Args& args);
int runInfo(const Args& args);
int runCheck(const Args& args);
int runEval(const Args& args);
int runSummary(const Args& args);
int runRedesign(const Args& args);
int runVoid(const Args& args);
int runUndo(const Args& args);
int runConditions(const Args& args);
int runFind(const Args& args);
int runQuick(const Args& args);
int runUpdate(const Args& args);
int runRemove(const Args& args);
int runCalc(const Args& args);
int runLayout(const Args& args);
int runPrint(const Args& args);
int runAddIn(const Args& args);
int runCopyOut(const Args& args);
int runMove(const Args& args);
int runExport(const Args& args);
int runImport(const Args& args);
int runFile(const Args& args);
int runIndex(const Args& args);

// A field given as NAME:TYPE[:FORMAT][:WIDTH] (create's syntax) as a field definition; false
// with `error` set when the text is no valid field (CreateCommand.cpp).
bool parseField(const std::string& given, bool raw, FieldDef& field, std::string& error);

const std::vector<Command>& commands();

}  // namespace qb::cli
