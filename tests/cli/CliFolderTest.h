#pragma once

// A test of qbsutil commands on Databases in a folder of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {

class CliFolderTest : public ::testing::Test {
 protected:
  TempDir dir;      // the Databases
  TempDir scratch;  // qbsutil's caught output

  CliOutcome run(const std::vector<std::string>& args) { return runQbsutil(args, scratch.path()); }
  void ok(const std::vector<std::string>& args) {
    const CliOutcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string cards() const { return dir.file("Cards"); }
  // Every entry of the folder with its bytes, to show that a refused command changed nothing.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      files[e.path().filename()] = fileText(e.path());
    return files;
  }
};

}  // namespace qb::test
