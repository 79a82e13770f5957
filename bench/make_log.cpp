// make_log SIZE_MB FILE: writes a generated beacon log of about SIZE_MB MiB.
#include "generated_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_log SIZE_MB FILE\n");
        return 2;
    }
    const std::size_t megabytes = std::strtoull(argv[1], nullptr, 10);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    // Written in blocks so that any size fits in little memory.
    const std::size_t block = 4u << 20;
    for (std::size_t written = 0, i = 0; written < megabytes << 20; ++i) {
        const std::string text = qire::bench::GeneratedLog(block, static_cast<unsigned>(i + 1));
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
            std::perror(argv[2]);
            return 1;
        }
        written += text.size();
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
