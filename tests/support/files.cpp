/*
 * Reads and writes whole files in binary mode, so line ends stay as they are.
 */
#include "qire/test/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qire::test {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check: a full disk may show only when the buffer is flushed.
    out.close();
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

}  // namespace qire::test
