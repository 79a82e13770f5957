// The field trellis's digit posteriors on a frame keyed in noise: at every
// digit they sum to one over the sixteen digits and "no digit"; digits keyed
// clearly are near certain, and those lost in a fade are not, while the
// digits around it stay sure.
#include "qire/morse/baseband_ring.h"
#include "qire/morse/frame_trellis.h"
#include "qire/morse/morse_alphabet.h"
#include "qire/morse/tone_front_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qire::morse;

TEST(FrameTrellis, PosteriorsSumToOneAndFollowWhatWasHeard)
{
    const double rate = ToneFrontEnd::BasebandRate;
    const double slot = 1.2 / 22.0 * rate;  // 22 WPM
    const double fieldStart = 200.0;
    const std::string fields = "54 43 B1 4F 35 56 80 FE ED 12 9A";
    const std::string digits = "5443B14F355680FEED129A";
    const std::vector<bool> keying = KeyText(fields);
    // The third and fourth fields ("B1 4F") fade out completely.
    constexpr std::size_t FadedFrom = 4, FadedTo = 8;  // digits
    const std::size_t fadeFrom = KeyText("54 43").size() + 7;
    const std::size_t fadeTo = KeyText("54 43 B1 4F").size();

    // Complex white noise of unit power a sample; a slot's key-down energy
    // 20 times its noise (13 dB).
    const double snr = 20.0;
    const double amplitude = std::sqrt(snr / slot);
    const int slots = static_cast<int>(keying.size()) + 30;
    const auto total = static_cast<std::size_t>(fieldStart + (slots + 2) * slot);
    std::mt19937_64 random(7);
    std::normal_distribution<double> gauss(0.0, std::sqrt(0.5));
    std::vector<std::complex<float>> baseband(total);
    for (std::size_t n = 0; n < total; ++n) {
        const double k = (static_cast<double>(n) - fieldStart) / slot;
        const auto i = static_cast<std::size_t>(std::max(0.0, k));
        const bool down = k >= 0 && i < keying.size() && keying[i] && (i < fadeFrom || i >= fadeTo);
        baseband[n] = std::complex<float>(static_cast<float>(gauss(random) + (down ? amplitude : 0.0)),
                                          static_cast<float>(gauss(random)));
    }
    BasebandRing history;
    history.Append(baseband, std::vector<float>(total, 700.0f));

    const FieldsDecode decode = DecodeFields(history, fieldStart, slot, slot, snr, slots);
    ASSERT_TRUE(decode.Complete);
    ASSERT_EQ(decode.Digits.size(), digits.size());
    const std::string hex = "0123456789ABCDEF";
    for (std::size_t g = 0; g < digits.size(); ++g) {
        const FieldDigit& d = decode.Digits[g];
        EXPECT_NEAR(std::accumulate(d.Posterior.begin(), d.Posterior.end(), 0.0), 1.0, 1e-6) << "digit " << g;
        if (g >= FadedFrom && g < FadedTo) {
            EXPECT_LT(*std::max_element(d.Posterior.begin(), d.Posterior.end()), 0.99) << "digit " << g;
        } else {
            // After the fade, less than before it: where the faded fields
            // ended is not quite sure either.
            EXPECT_EQ(d.Letter, digits[g]) << "digit " << g;
            EXPECT_GT(d.Posterior[hex.find(digits[g])], 0.99) << "digit " << g;
        }
    }
}

}  // namespace
