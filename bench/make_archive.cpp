// make_archive FRAMES FILE: keeps FRAMES generated frames in the archive
// FILE, for timing the window's start with a big archive.
#include "generated_archive.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_archive FRAMES FILE\n");
        return 2;
    }
    const int frames = std::atoi(argv[1]);
    if (!qire::bench::FillArchive(argv[2], frames)) {
        std::fprintf(stderr, "make_archive: cannot open %s\n", argv[2]);
        return 1;
    }
    return 0;
}
