#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qb::test {

// A fresh folder under the system's temporary folder, removed with everything in it on
// destruction. Every test that touches files works inside one.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  // The path of `name` inside the folder, as a string.
  std::string file(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// Whole-file helpers for byte checks.
std::vector<unsigned char> readAllBytes(const std::filesystem::path& path);
void writeAllBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

}  // namespace qb::test
