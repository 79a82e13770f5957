/*
 * Derives each frame from its number alone, so it is the same in every run, and adds the frames in
 * order before one commit.
 */
#include "generated_archive.h"

#include "qire/archive/archive.h"

#include <cstdint>

namespace qire::bench {

archive::ArchivedFrame ArchiveFrame(int k)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    archive::ArchivedFrame f;
    // Passes are 4 hours apart: k = 23 is frame 3 of pass 2, 8 h 1 min 30 s after the start.
    f.Utc = ArchiveStart + (k / 10) * (4 * 3600 * 1000LL) + (k % 10) * 30000LL;
    f.Source = "pass-" + std::to_string(k / 10) + ".ogg";
    f.Station = "DL1ABC";
    f.PitchHz = 700 + k % 100;
    f.Wpm = 22;
    f.SnrDb = -3 + k % 7;
    f.Text = "QIRE";
    // The product wraps at 64 bits; each field takes 8 of them, starting 5 above the last.
    const std::uint64_t mixed = std::uint64_t(k + 1) * 0x9E3779B97F4A7C15ull;
    for (std::size_t c = 0; c < archive::FieldCount; ++c) {
        f.Fields[c] = static_cast<std::uint8_t>((mixed >> (c * 5)) & 0xFF);
        f.Text += ' ';
        f.Text += kHex[f.Fields[c] >> 4];
        f.Text += kHex[f.Fields[c] & 15];
    }
    return f;
}

bool FillArchive(const std::string& path, int frames)
{
    archive::OpenError error{};
    const auto kept = archive::Archive::Open(path, error);
    if (!kept)
        return false;
    for (int k = 0; k < frames; ++k)
        kept->Add(ArchiveFrame(k));
    return kept->Commit();
}

}  // namespace qire::bench
