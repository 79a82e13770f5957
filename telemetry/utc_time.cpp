/*
 * Converts between UTC milliseconds and the texts that carry a date and a time. The three parsers
 * share one path: DateTimeAt reads the digits and separators into Fields, Fraction adds the
 * milliseconds, and Compose checks the ranges and computes the time; ParseUtc and LeadingUtc also
 * read a zone with ZoneAt and subtract its offset. The small readers move a shared position `at`
 * forward and may leave it moved after a failure, so a new attempt needs a fresh position. Output
 * goes the other way, through CivilFromDays.
 */
#include "qire/telemetry/utc_time.h"

#include <array>

namespace qire {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's
// days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so that a leap day is the last day of its year: January and
    // February belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1. The -3 wraps in unsigned arithmetic and still yields m
    // - 3. For 1970-01-01 this is (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t Year;
    unsigned Month, Day;
};

// The inverse of DaysFromCivil: day 0 gives era 4, day 135080 of the era, year 369 of it and month
// index 10, which is 1970-01-01.
Civil CivilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365; otherwise the last days of a year would
    // count as the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads `count` digits at `at`, moving on; false when they are not there.
bool Digits(std::string_view s, std::size_t& at, int count, int& value)
{
    value = 0;
    for (int k = 0; k < count; ++k, ++at) {
        if (at >= s.size() || !IsDigit(s[at]))
            return false;
        value = value * 10 + (s[at] - '0');
    }
    return true;
}

bool Accept(std::string_view s, std::size_t& at, std::string_view allowed)
{
    if (at < s.size() && allowed.find(s[at]) != std::string_view::npos) {
        ++at;
        return true;
    }
    return false;
}

struct Fields {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Milli = 0;
};

std::optional<UtcMs> Compose(const Fields& f)
{
    // February has 29 days here; the leap year test below refuses the 29th in other years. The
    // month is checked before it is used as an index.
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (f.Year < 1970 || f.Month < 1 || f.Month > 12 || f.Day < 1 || f.Day > kDays[f.Month - 1] || f.Hour > 23 ||
        f.Minute > 59 || f.Second > 60)
        return std::nullopt;
    const bool leap = (f.Year % 4 == 0 && f.Year % 100 != 0) || f.Year % 400 == 0;
    if (f.Month == 2 && f.Day == 29 && !leap)
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(f.Year, static_cast<unsigned>(f.Month), static_cast<unsigned>(f.Day));
    const int second = f.Second == 60 ? 59 : f.Second;  // a leap second is shown as its last second
    // 2026-12-01T10:22:33 is day 20788 and 37353 seconds: 1796120553000. `days` is 64 bits wide,
    // which keeps the product from overflowing.
    return ((days * 24 + f.Hour) * 60 + f.Minute) * 60000 + second * 1000 + f.Milli;
}

// Up to three digits of a fraction of a second after '.' or ','; more are cut.
void Fraction(std::string_view s, std::size_t& at, int& milli)
{
    // A digit must follow the mark, so the point of "10-22-33.ogg" is left where it is.
    if (at + 1 < s.size() && (s[at] == '.' || s[at] == ',') && IsDigit(s[at + 1])) {
        ++at;
        int scale = 100;
        while (at < s.size() && IsDigit(s[at])) {
            // ".5129" adds 500, 10 and 2; by the fourth digit the scale is 0. The caller must pass
            // `milli` as 0, since digits are added to it.
            milli += (s[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
    }
}

// A date and time at `at` with separators: the date's from `dateSep`
// (nothing when empty), between date and time from `middle`, the time's from
// `timeSep`.
bool DateTimeAt(std::string_view s, std::size_t& at, std::string_view dateSep, std::string_view middle,
                std::string_view timeSep, Fields& f)
{
    const bool separated = !dateSep.empty();
    // The order of the operands is the order of the text, and && stops at the first part that does
    // not fit. A separator is one character out of its set, so the two in a date may differ.
    return Digits(s, at, 4, f.Year) && (!separated || Accept(s, at, dateSep)) && Digits(s, at, 2, f.Month) &&
           (!separated || Accept(s, at, dateSep)) && Digits(s, at, 2, f.Day) && Accept(s, at, middle) &&
           Digits(s, at, 2, f.Hour) && (timeSep.empty() || Accept(s, at, timeSep)) && Digits(s, at, 2, f.Minute) &&
           (timeSep.empty() || Accept(s, at, timeSep)) && Digits(s, at, 2, f.Second);
}

// A zone at `at`: "Z", an offset ("+02:00", "-0500"), or nothing (0).
// False when something there starts a zone and is not one.
bool ZoneAt(std::string_view s, std::size_t& at, int& offsetMinutes)
{
    offsetMinutes = 0;
    if (at == s.size())
        return true;
    if (s[at] == 'Z' || s[at] == 'z') {
        ++at;
        return true;
    }
    // Another character is not an error here: the offset stays 0, and the caller decides whether
    // that character may follow a time.
    if (s[at] != '+' && s[at] != '-')
        return true;
    const int sign = s[at] == '-' ? -1 : 1;
    ++at;
    int hours = 0, minutes = 0;
    if (!Digits(s, at, 2, hours))
        return false;
    // The colon is optional, so the result is not looked at: "+02:00" gives 120 and "-0500" gives
    // -300.
    Accept(s, at, ":");
    if (!Digits(s, at, 2, minutes) || hours > 23 || minutes > 59)
        return false;
    offsetMinutes = sign * (hours * 60 + minutes);
    return true;
}

}  // namespace

void AppendUtcText(std::string& out, UtcMs time)
{
    // Rounds down for times before 1970 too: -1 ms is day -1 with 86399999 ms of the day, not day
    // 0 with a negative rest.
    const std::int64_t days = (time >= 0 ? time : time - 86399999) / 86400000;
    const std::int64_t ms = time - days * 86400000;
    const Civil c = CivilFromDays(days);
    char text[32];
    // Writes exactly two digits, so the value must lie within 0 to 99.
    const auto two = [&](char* at, std::int64_t v) {
        at[0] = static_cast<char>('0' + v / 10);
        at[1] = static_cast<char>('0' + v % 10);
    };
    std::int64_t year = c.Year;
    for (int k = 3; k >= 0; --k, year /= 10)
        text[k] = static_cast<char>('0' + year % 10);
    text[4] = '-';
    two(text + 5, c.Month);
    text[7] = '-';
    two(text + 8, c.Day);
    text[10] = 'T';
    two(text + 11, ms / 3600000);
    text[13] = ':';
    two(text + 14, ms / 60000 % 60);
    text[16] = ':';
    two(text + 17, ms / 1000 % 60);
    text[19] = '.';
    text[20] = static_cast<char>('0' + ms % 1000 / 100);
    two(text + 21, ms % 100);
    text[23] = 'Z';
    out.append(text, 24);
}

std::string UtcText(UtcMs time)
{
    std::string out;
    AppendUtcText(out, time);
    return out;
}

std::optional<UtcMs> ParseUtc(std::string_view text, bool zoneNeeded)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0'))
        text.remove_suffix(1);
    std::size_t at = 0;
    Fields f;
    if (!DateTimeAt(text, at, "-", "T ", ":", f))
        return std::nullopt;
    Fraction(text, at, f.Milli);
    // Only a text that ends right here lacks a zone; other leftovers are refused by the check
    // after ZoneAt.
    if (at == text.size() && zoneNeeded)
        return std::nullopt;
    int offsetMinutes = 0;
    if (!ZoneAt(text, at, offsetMinutes) || at != text.size())
        return std::nullopt;
    const std::optional<UtcMs> local = Compose(f);
    if (!local)
        return std::nullopt;
    // Local time is ahead of UTC by the offset: 12:00+02:00 becomes 10:00Z. Near 1970-01-01 the
    // result may be negative.
    return *local - std::int64_t{offsetMinutes} * 60000;
}

std::optional<UtcMs> LeadingUtc(std::string_view line, std::size_t& rest)
{
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    const bool bracket = Accept(line, at, "[");
    Fields f;
    if (!DateTimeAt(line, at, "-/", "T ", ":", f))
        return std::nullopt;
    Fraction(line, at, f.Milli);
    int offsetMinutes = 0;
    if (!ZoneAt(line, at, offsetMinutes))
        return std::nullopt;
    // "10:22:33 UTC": the zone as a word.
    static constexpr std::string_view kBetween = " \t:,;|";
    const auto wordEnds = [&](std::size_t end) {
        return end == line.size() || line[end] == ']' || kBetween.find(line[end]) != std::string_view::npos;
    };
    // An offset other than 0 is not followed by the word UTC. The position moves only if the word
    // is there, so blanks before other text are left for the end of the function.
    if (offsetMinutes == 0) {
        std::size_t word = at;
        while (word < line.size() && line[word] == ' ')
            ++word;
        // Equality with "UTC" proves that three characters were there, so wordEnds is never asked
        // about a position past the end of the line.
        if (line.substr(word, 3) == "UTC" && wordEnds(word + 3))
            at = word + 3;
    }
    if (bracket && !Accept(line, at, "]"))
        return std::nullopt;
    // The time must end where a word ends: "2026-12-01 10:22:331" is no time.
    if (at < line.size() && kBetween.find(line[at]) == std::string_view::npos)
        return std::nullopt;
    const std::optional<UtcMs> local = Compose(f);
    if (!local)
        return std::nullopt;
    while (at < line.size() && kBetween.find(line[at]) != std::string_view::npos)
        ++at;
    // Set only on success; a failed call leaves the caller's `rest` as it was. It equals the
    // line's length when nothing follows the time.
    rest = at;
    return *local - std::int64_t{offsetMinutes} * 60000;
}

std::optional<UtcMs> UtcFromFileName(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (std::size_t start = 0; start < name.size(); ++start) {
        // A date begins at a digit that does not continue a longer number.
        if (!IsDigit(name[start]) || (start > 0 && IsDigit(name[start - 1])))
            continue;
        struct Form {
            std::string_view DateSep, Middle, TimeSep;
        };
        // The forms are tried in this order at each starting digit. In "pass_20261201_102233.ogg"
        // the first fails at the missing '-' after 2026, and the second fits.
        static constexpr std::array<Form, 3> kForms = {{
            {"-", "T_ -", "-:._"},  // 2026-12-01T10-22-33, 2026-12-01_10:22:33
            {"", "T_-", ""},        // 20261201_102233, 20261201T102233
            {"_", "T_-", "_-"},     // 2026_12_01_10_22_33
        }};
        for (const Form& form : kForms) {
            std::size_t at = start;
            Fields f;
            if (!DateTimeAt(name, at, form.DateSep, form.Middle, form.TimeSep, f))
                continue;
            if (at < name.size() && IsDigit(name[at]))
                continue;  // part of a longer number
            Fraction(name, at, f.Milli);
            // An impossible date such as month 13 does not end the search: the next form and then
            // later digits get their turn.
            if (const std::optional<UtcMs> time = Compose(f))
                return time;
        }
    }
    return std::nullopt;
}

std::optional<UtcMs> RecordingStartUtc(std::string_view metadataText, std::string_view path)
{
    // Metadata that is empty or does not parse is no error; the file name is asked instead.
    if (const std::optional<UtcMs> time = ParseUtc(metadataText, false))
        return time;
    return UtcFromFileName(path);
}

}  // namespace qire
