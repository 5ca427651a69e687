#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "Zandle/Grid/ItemListDiff.h"

namespace zandle {
namespace {

// Ids named by letters, so that cases read as strings: "abc" -> three ids.
std::vector<Uuid> ids(const std::string& letters) {
    static std::map<char, Uuid> named;
    std::vector<Uuid> out;
    for (char c : letters) {
        if (!named.count(c)) named[c] = Uuid::random();
        out.push_back(named[c]);
    }
    return out;
}

std::size_t countOf(const std::vector<ListStep>& steps, ListStep::Kind kind) {
    return std::size_t(
        std::count_if(steps.begin(), steps.end(), [&](const ListStep& s) { return s.kind == kind; }));
}

TEST(ItemListDiff, SmallChangesBecomeSmallSteps) {
    struct Case {
        std::string before, after;
        std::size_t removes, moves, inserts;
    };
    const Case cases[] = {
        {"abc", "abc", 0, 0, 0},   {"abc", "abxc", 0, 0, 1},  // one new file
        {"abc", "xyabc", 0, 0, 1},                            // neighbours arrive together
        {"abcd", "acd", 1, 0, 0},                             // one file gone
        {"abcd", "ad", 1, 0, 0},                              // neighbours leave together
        {"abcd", "bcda", 0, 1, 0},  // the first moved to the end: one move, not three
        {"abcd", "dabc", 0, 1, 0}, {"abcd", "badc", 0, 2, 0},
        {"abcd", "xdcb", 1, 2, 1},  // a removal, a reversal and an insertion at once
        {"", "abc", 0, 0, 1},      {"abc", "", 1, 0, 0},
        {"aab", "aba", 0, 1, 0},  // the same id twice: each occurrence counts apart
        {"aab", "ab", 1, 0, 0},
    };
    for (const Case& c : cases) {
        const auto before = ids(c.before), after = ids(c.after);
        const auto steps = diffItemLists(before, after);
        EXPECT_EQ(applyListSteps(before, steps, after), after) << c.before << " -> " << c.after;
        EXPECT_EQ(countOf(steps, ListStep::Kind::remove), c.removes) << c.before << " -> " << c.after;
        EXPECT_EQ(countOf(steps, ListStep::Kind::move), c.moves) << c.before << " -> " << c.after;
        EXPECT_EQ(countOf(steps, ListStep::Kind::insert), c.inserts) << c.before << " -> " << c.after;
        EXPECT_EQ(countOf(steps, ListStep::Kind::reorder), 0u) << c.before << " -> " << c.after;
    }
}

TEST(ItemListDiff, ManyMovesBecomeOneReorder) {
    std::vector<Uuid> before;
    for (int i = 0; i < 300; ++i) before.push_back(Uuid::random());
    const std::vector<Uuid> after(before.rbegin(), before.rend());
    const auto steps = diffItemLists(before, after, 100);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, ListStep::Kind::reorder);
    EXPECT_EQ(applyListSteps(before, steps, after), after);
}

// Random lists with shared, dropped, added and repeated ids always end exactly at the new list.
TEST(ItemListDiff, AnyChangeEndsAtTheNewList) {
    std::mt19937 random(20261213);
    std::vector<Uuid> pool;
    for (int i = 0; i < 40; ++i) pool.push_back(Uuid::random());
    for (int round = 0; round < 500; ++round) {
        std::uniform_int_distribution<std::size_t> length(0, 30), pick(0, pool.size() - 1);
        std::vector<Uuid> before(length(random)), after(length(random));
        for (Uuid& id : before) id = pool[pick(random)];
        for (Uuid& id : after) id = pool[pick(random)];
        const std::size_t limit = round % 2 ? 100 : 3;
        ASSERT_EQ(applyListSteps(before, diffItemLists(before, after, limit), after), after)
            << "round " << round;
    }
}

}  // namespace
}  // namespace zandle
