// Sort keys order names as the comparisons do, whatever their length (keys longer than the
// first buffer) or bytes (invalid UTF-8 compares as U+FFFD), and keys appended into one buffer
// are the keys made one by one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZandleCore/Files/NameOrder.h"

namespace zandle {
namespace {

TEST(NameOrder, KeysOrderNamesAsTheComparisonDoes) {
    const std::string longStem(300, 'a');
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"file9", "file10"},
        {"Report.pdf", "report.pdf"},
        {"Übersicht", "Ubersicht"},
        {"文件2", "文件10"},
        // Keys far longer than 64 bytes that differ only at the end.
        {longStem + "9", longStem + "10"},
        {longStem + "b", longStem + "A"},
        {"bad\xff", "bad\xef\xbf\xbd"},  // an invalid byte and U+FFFD itself
        {"bad\xff"
         "a",
         "bad\xc3"
         "b"},
        {"", "a"},
    };
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a.substr(0, 12) + " / " + b.substr(0, 12));
        const int expected = NameOrder::compareStandard(a, b);
        const std::string keyA = NameOrder::standardSortKey(a), keyB = NameOrder::standardSortKey(b);
        EXPECT_EQ(expected < 0, keyA < keyB);
        EXPECT_EQ(expected == 0, keyA == keyB);
        EXPECT_EQ(NameOrder::compareLocalized(a, b) < 0,
                  NameOrder::localizedSortKey(a) < NameOrder::localizedSortKey(b));
    }
    EXPECT_EQ(NameOrder::standardSortKey("bad\xff"), NameOrder::standardSortKey("bad\xef\xbf\xbd"));
}

TEST(NameOrder, AppendedKeysAreTheKeysMadeOneByOne) {
    const std::vector<std::string> names = {"b", std::string(200, 'x') + "1", "", "Zebra", "a"};
    std::string keys = "prefix";
    std::string expected = "prefix";
    for (const auto& name : names) {
        NameOrder::appendStandardSortKey(name, keys);
        expected += NameOrder::standardSortKey(name);
    }
    EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace zandle
