// Files read and written whole, as bytes: the tests' fixtures and what the
// programs wrote. A file that cannot be written fails the test at once.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qire::test {

// The file's bytes; empty when it cannot be read (the caller's check of
// them then fails).
std::string ReadFile(const std::filesystem::path& path);

// Makes `bytes` the whole content of `path`.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qire::test
