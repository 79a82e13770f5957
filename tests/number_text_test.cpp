// Numbers in the CSV and JSON output: at most twelve significant digits,
// no binary floating-point noise, whole numbers as they are.
#include "qire/telemetry/beacon_line.h"
#include "qire/output/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>

namespace {

struct NumberCase {
    const char* name;
    double value;
    const char* text;

    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
};

class NumberTextTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, Text)
{
    std::string out = "x";
    qire::AppendNumberText(out, GetParam().value);
    EXPECT_EQ(out, std::string("x") + GetParam().text);
}

const NumberCase kNumbers[] = {
    {"BatteryVoltageNoise", 4.1791263999999995, "4.1791264"},
    {"TemperatureNoiseBelow", 21.05702399999999, "21.057024"},
    {"TemperatureNoiseAbove", 19.124480000000002, "19.12448"},
    {"NegativeNoise", -83.94351999999999, "-83.94352"},
    {"SmallNegativeAfterCancellation", -0.015199999999992997, "-0.0152"},
    {"TwelveDigitsRounded", 1.23456789012345, "1.23456789012"},
    {"TrailingZerosDropped", 0.5, "0.5"},
    {"Zero", 0.0, "0"},
    {"NegativeZero", -0.0, "0"},
    {"WholeByte", 72.0, "72"},
    {"WholeNegative", -151.0, "-151"},
    {"WholeBeyondTwelveDigitsKept", 123456789012345.0, "123456789012345"},
    {"TinyTakesExponent", 1.5e-7, "1.5e-07"},
    {"LargeFractionTakesExponent", 1234567890123.5, "1.23456789012e+12"},
};

INSTANTIATE_TEST_SUITE_P(Values, NumberTextTest, testing::ValuesIn(kNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

// Every value the calibration can give reads back within the twelfth digit
// and is never longer than the value needs: the noise is gone everywhere.
TEST(NumberTextCalibration, EveryCalibratedValueIsShortAndClose)
{
    for (int channel = 1; channel < 12; ++channel) {
        for (int field = 0; field < 256; ++field) {
            const double value = qire::CalibratedValue(channel, field);
            std::string text;
            qire::AppendNumberText(text, value);
            SCOPED_TRACE(std::to_string(channel) + "/" + std::to_string(field) + ": " + text);
            double back = 0;
            const auto parsed = std::from_chars(text.data(), text.data() + text.size(), back);
            ASSERT_EQ(parsed.ptr, text.data() + text.size());
            EXPECT_NEAR(back, value, 1e-9);
            // The calibration's coefficients have at most seven decimals.
            const std::size_t point = text.find('.');
            if (point != std::string::npos) {
                EXPECT_LE(text.size() - point - 1, 7u);
            }
        }
    }
}

}  // namespace
