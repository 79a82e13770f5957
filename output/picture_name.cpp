/*
 * Derives file names by plain string work, without touching the file system.
 */
#include "qire/output/picture_name.h"

#include <cstdio>

namespace qire {

std::string PictureName(const std::string& imagePath, const std::string& logPath)
{
    const std::size_t nameStart = logPath.find_last_of('/') + 1;  // npos + 1 == 0
    std::string name = logPath.substr(nameStart);
    // Searched in the file name alone, so a dot in a directory does not count: "/logs.d/pass1"
    // gives "qire_pass1.bmp".
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        name += ".bmp";
    else
        name.replace(dot + 1, std::string::npos, "bmp");
    return imagePath + "qire_" + name;
}

std::string ConvertedPictureName(const std::string& pictureName)
{
    std::string converted = pictureName;
    // The size test comes first because size() - 3 would wrap on a shorter name. Names without
    // this ending return unchanged.
    if (converted.size() >= 3 && converted.compare(converted.size() - 3, 3, "bmp") == 0)
        converted.replace(converted.size() - 3, 3, "png");
    return converted;
}

std::string DatedLogName(int day, int month, int year)
{
    char name[32];
    std::snprintf(name, sizeof name, "%02d%02d%04d.log", day, month, year);
    return name;
}

}  // namespace qire
