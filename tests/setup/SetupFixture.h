#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

namespace qb::setup::test {

// A temporary home folder and a product-disk folder inside one temporary folder.
class SetupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.path().toStdString();
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(disk());
  }
  std::filesystem::path root() const { return m_root; }
  std::filesystem::path home() const { return m_root / "home"; }
  std::filesystem::path disk() const { return m_root / "disk"; }

  // Writes `size` bytes of a pattern that differs from block to block.
  static void writeFile(const std::filesystem::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 7 + i / 4096) & 0xFF));
  }
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  QTemporaryDir m_dir;
  std::filesystem::path m_root;
};

}  // namespace qb::setup::test
