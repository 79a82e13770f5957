// The settings file as fuzz input: read from a real file and as text, both
// give the same settings, and a picture directory always ends with '/'.
#include "qire/input/config_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace qire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ConfigSettings fromText{"/prog/", true};
    ApplyConfigText(text, fromText);
    if (fromText.ImagePath.empty() || fromText.ImagePath.back() != '/')
        std::abort();

    static const std::string path = "/tmp/qire-fuzz-conf-" + std::to_string(::getpid()) + ".ini";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        ConfigSettings fromFile{"/prog/", true};
        ReadConfig(path, fromFile);
        // Lines over 64 KiB are skipped by the file reader only.
        if (size < 64 * 1024 && (fromFile.ImagePath != fromText.ImagePath ||
                                 fromFile.ShowPictureButton != fromText.ShowPictureButton))
            std::abort();
        std::remove(path.c_str());
    }
    return 0;
}
