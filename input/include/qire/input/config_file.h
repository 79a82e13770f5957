// The settings file "conf.ini" beside the program: where window pictures go
// (IMAGE_PATH) and whether the picture button shows (SCREENSHOT). Reading it
// is silent in every case: whatever cannot be read is passed over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qire {

inline constexpr std::string_view ConfigFileName = "conf.ini";

struct ConfigSettings {
    std::string ImagePath;            // directory prefix of pictures, ends with '/'
    bool ShowPictureButton = true;
};

// Applies the settings of one configuration text to `settings`, line by line
// in file order (the last occurrence of a key wins). Lines end at CR LF, CR
// or LF; "#" starts a comment; a line without "=" is skipped. Blanks and
// tabs around a key and around a value are dropped. Keys and the
// SCREENSHOT value are compared without case; the IMAGE_PATH value keeps its
// case and gets a closing '/' when it lacks one. An empty IMAGE_PATH value is
// no setting. The bytes are read as a TextTranscoder reads them: a byte-order
// mark is skipped (it does not spoil the first line), UTF-16 with a mark is
// read too, and bytes that look like no text change nothing.
void ApplyConfigText(std::string_view content, ConfigSettings& settings);

// Reads the file at `path` and applies it. A file that does not exist or
// cannot be read changes nothing; a read failure part way ends the reading
// with what was applied so far.
void ReadConfig(const std::string& path, ConfigSettings& settings);

}  // namespace qire
