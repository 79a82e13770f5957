/*
 * Makes each line from its number and the seed, and joins lines until the size asked for is
 * reached or passed by part of one line.
 */
#include "generated_log.h"

#include <cstdio>
#include <random>

namespace qire::bench {

std::string GeneratedLine(std::size_t i, unsigned seed)
{
    // A generator of its own lets line i be made without those before it.
    std::minstd_rand random(static_cast<unsigned>(i * 7919u + seed));
    const unsigned kind = random() % 10;
    if (kind == 0)
        return "CQ CQ CQ DE QX0TLM QX0TLM K";
    if (kind == 1)
        return "VVV VVV QX0TLM";
    char line[160];
    // Kinds 2 to 5 carry the callsign and 6 to 9 do not; 8 and 9 get a DIGI ending.
    int at = std::snprintf(line, sizeof line, "%sQIRE", kind < 6 ? "DE QX0TLM " : "");
    for (int k = 0; k < 11; ++k)
        at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), " %02X",
                            static_cast<unsigned>(random() % 256));
    std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%s",
                  kind == 9 ? " DIGI ON HIHI" : (kind == 8 ? " DIGI OFF" : " HIHI"));
    return line;
}

std::string GeneratedLog(std::size_t bytes, unsigned seed)
{
    std::string log;
    log.reserve(bytes + 200);
    for (std::size_t i = 0; log.size() < bytes; ++i) {
        log += GeneratedLine(i, seed);
        log += "\r\n";
    }
    return log;
}

}  // namespace qire::bench
