// File names in messages: always in single quotes, as a shell reads them
// back; control bytes and bytes that are not UTF-8 escaped.
#include "qire/files/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace qire {
namespace {

struct QuoteCase {
    const char* name;
    std::string fileName;
    std::string quoted;
};

class QuotedNameTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedNameTest, Quoted)
{
    EXPECT_EQ(QuotedName(GetParam().fileName), GetParam().quoted);
}

const QuoteCase kQuoteCases[] = {
    {"Plain", "/logs/pass1.log", "'/logs/pass1.log'"},
    {"Blank", "my pass.log", "'my pass.log'"},
    {"Empty", "", "''"},
    {"SingleQuote", "it's.log", R"('it'\''s.log')"},
    {"LeadingSingleQuote", "'a", R"(\''a')"},
    {"LineEnd", "a\nb.log", R"('a'$'\n''b.log')"},
    {"EscapeSequence", "\x1b[31mred", R"($'\033''[31mred')"},
    {"QuoteAmongEscapes", "\t'\r", R"($'\t\'\r')"},
    {"ByteThatIsNotUtf8", "caf\xe9.log", R"('caf'$'\351''.log')"},
    {"Utf8Kept", "caf\xc3\xa9.log", "'caf\xc3\xa9.log'"},
    {"C1ControlEscaped", "a\xc2\x9b", R"('a'$'\302\233')"},
    {"Delete", "a\x7f", R"('a'$'\177')"},
};

INSTANTIATE_TEST_SUITE_P(Names, QuotedNameTest, testing::ValuesIn(kQuoteCases),
                         [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qire
