// Names of saved window pictures: "qire_" and the log's file name with its
// extension replaced by "bmp", in the picture directory.
#pragma once

#include <string>

namespace qire {

// imagePath + "qire_" + the file name of logPath with the part after its last
// "." replaced by "bmp" (".bmp" appended when it has none):
// ("/pics/", "/logs/pass1.txt") -> "/pics/qire_pass1.bmp".
std::string PictureName(const std::string& imagePath, const std::string& logPath);

// The name the converter gives the picture: the same name ending in "png".
std::string ConvertedPictureName(const std::string& pictureName);

// The log name used when a picture is saved with no log: DDMMYYYY.log.
std::string DatedLogName(int day, int month, int year);

}  // namespace qire
