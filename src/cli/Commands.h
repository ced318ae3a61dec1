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
int runInfo(const Args& args);
int runCheck(const Args& args);
int runEval(const Args& args);
int runConditions(const Args& args);
int runFind(const Args& args);
int runQuick(const Args& args);
int runUpdate(const Args& args);
int runRemove(const Args& args);

// The --link SLAVE:SLAVEINDEX=MASTERFIELD options of create, as links of a new Database of
// `fields` in the folder of `master` (EvalCommand.cpp).
bool parseLinkOptions(const std::vector<std::string>& givenTexts, const DatabasePath& master,
                      const std::vector<FieldDef>& fields, bool raw, std::vector<LinkDef>& links,
                      std::string& error);

const std::vector<Command>& commands();

}  // namespace qb::cli
