#pragma once

// Runs the real qbsutil with its output caught in files of a scratch folder.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qb::test {

struct CliOutcome {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;
  std::string err;
};

inline std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline CliOutcome runQbsutil(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
  const auto out = scratch / "out";
  const auto err = scratch / "err";
  std::string command = shellQuoted(QBSUTIL_PATH);
  for (const auto& a : args) command += " " + shellQuoted(a);
  command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string()) + " </dev/null";
  CliOutcome r;
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = fileText(out);
  r.err = fileText(err);
  return r;
}

}  // namespace qb::test
