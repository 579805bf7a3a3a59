#pragma once
// A whole file's bytes, for tests that read back what was written.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zorvik::test_files {

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace zorvik::test_files
