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

const std::vector<Command>& commands();

}  // namespace qb::cli
