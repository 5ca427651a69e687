// Observers of one fence hear of that fence's changes and of the settings, never of another
// fence's; the document-wide observers are told what each change touched.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ZandleCore/Files/FolderWatcher.h"
#include "tests/core/support/StoreFixture.h"

namespace zandle {
namespace {

using test::makeFence;

// Turns a FenceChange into the word the case tables expect; the fallback after the switch covers a
// value outside the three named ones.
std::string nameOf(FenceChange change) {
    switch (change) {
        case FenceChange::record:
            return "record";
        case FenceChange::settings:
            return "settings";
        case FenceChange::portalContents:
            return "portal";
    }
    return "?";
}

// Opens a store with fences A and B, then records what each fence's observer hears in heard and
// each DocumentChange in changes. Holding the Subscriptions in subscriptions keeps every observer
// active for as long as the fixture lives.
struct Observed : test::StoreFixture {
    Fence a, b;
    std::map<std::string, std::vector<std::string>> heard;  // "A" / "B" → what each was told
    std::vector<DocumentChange> changes;
    std::vector<Subscription> subscriptions;

    // Subscribes only after both fences are added, so the adds themselves are never heard.
    Observed() {
        open();
        a = store->addFence(makeFence("A", 0));
        b = store->addFence(makeFence("B", 1));
        observe("A", a.id);
        observe("B", b.id);
        subscriptions.push_back(
            store->observeDocumentChanges([this](const DocumentChange& c) { changes.push_back(c); }));
    }
    void observe(const std::string& name, const Uuid& id) {
        subscriptions.push_back(
            store->observeFence(id, [this, name](FenceChange c) { heard[name].push_back(nameOf(c)); }));
    }
};

TEST(FenceObservers, EachFenceHearsOnlyOfItsOwnChangesAndOfTheSettings) {
    using Strings = std::vector<std::string>;
    // heardByA and heardByB are the exact sequences each fence's observer must hear; fenceList and
    // settings say whether any DocumentChange raised by the action set that flag.
    struct Case {
        const char* name;
        std::function<void(Observed&)> act;
        Strings heardByA;
        Strings heardByB;
        bool fenceList;
        bool settings;
    };
    // Reordering with a random item id still reports A's record as changed, while updating an
    // unknown fence tells nobody; removing A tells A of its record and its portal contents, and
    // the fence list changes.
    const std::vector<Case> cases = {
        {"moving A",
         [](Observed& o) { o.store->updateFence(o.a.id, [](Fence& f) { f.frame.x += 5; }); },
         {"record"},
         {},
         false,
         false},
        {"tinting A",
         [](Observed& o) { o.store->updateAppearance(o.a.id, 0.5, std::nullopt, true); },
         {"record"},
         {},
         false,
         false},
        {"raising A", [](Observed& o) { o.store->bringToFront(o.a.id); }, {"record"}, {}, false, false},
        {"reordering A's items",
         [](Observed& o) { o.store->moveItem(o.a.id, Uuid::random(), std::nullopt); },
         {"record"},
         {},
         false,
         false},
        {"an unknown fence",
         [](Observed& o) { o.store->updateFence(Uuid::random(), [](Fence&) {}); },
         {},
         {},
         false,
         false},
        {"the settings",
         [](Observed& o) { o.store->updateSettings([](AppSettings& s) { s.globalIconSize = 40; }); },
         {"settings"},
         {"settings"},
         false,
         true},
        {"clean desktop",
         [](Observed& o) { o.store->toggleCleanDesktop(); },
         {"settings"},
         {"settings"},
         false,
         true},
        {"removing A",
         [](Observed& o) { o.store->removeFenceKeepingFiles(o.a.id); },
         {"record", "portal"},
         {},
         true,
         false},
        // Adding renumbers every rank, so every fence's record may have changed.
        {"adding C",
         [](Observed& o) { o.store->addFence(makeFence("C", 7)); },
         {"record"},
         {"record"},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so nothing one case heard carries into the next.
        Observed o;
        c.act(o);
        EXPECT_EQ(o.heard["A"], c.heardByA);
        EXPECT_EQ(o.heard["B"], c.heardByB);
        // The flags are ORed over every DocumentChange, since one action may raise several.
        bool fenceList = false, settings = false;
        for (const auto& change : o.changes) {
            fenceList |= change.fenceList;
            settings |= change.settings;
        }
        EXPECT_EQ(fenceList, c.fenceList);
        EXPECT_EQ(settings, c.settings);
    }
}

TEST(FenceObservers, RestoringALayoutTellsEachFenceOnce) {
    Observed o;
    const LayoutSnapshot snapshot = o.store->saveLayoutSnapshot("one");
    // Emptied so only the move of B and the restore count: B hears record twice (its move, then
    // the restore), A hears it once (the restore alone).
    o.heard.clear();
    o.store->updateFence(o.b.id, [](Fence& f) { f.frame.y += 40; });
    o.store->restoreLayoutSnapshot(snapshot.id);
    EXPECT_EQ(o.heard["A"], std::vector<std::string>{"record"});
    EXPECT_EQ(o.heard["B"], (std::vector<std::string>{"record", "record"}));
}

TEST(FenceObservers, AnObserverReadsTheNewRecordAndStopsWithItsSubscription) {
    test::StoreFixture f;
    f.open();
    const Fence a = f.store->addFence(makeFence("A"));
    std::vector<std::string> titles;
    Subscription subscription =
        f.store->observeFence(a.id, [&](FenceChange) { titles.push_back(f.store->findFence(a.id)->title); });
    f.store->updateFence(a.id, [](Fence& fence) { fence.title = "renamed"; });
    subscription.reset();
    f.store->updateFence(a.id, [](Fence& fence) { fence.title = "unheard"; });
    EXPECT_EQ(titles, std::vector<std::string>{"renamed"});
}

TEST(FenceObservers, APortalListingIsToldToItsOwnFenceOnly) {
    Observed o;
    const auto folder = o.root / "Mirrored";
    std::filesystem::create_directories(folder);
    test::writeText(folder / "a.txt", "a");
    o.store->makePortalBlocking(o.a.id, folder);
    // Making A a portal first changes its record, then publishes the listing as portal contents,
    // both told to A only.
    EXPECT_EQ(o.heard["A"], (std::vector<std::string>{"record", "portal"}));
    EXPECT_EQ(o.heard["B"], std::vector<std::string>{});
    ASSERT_EQ(o.store->portalContents().at(o.a.id).size(), 1u);
}

}  // namespace
}  // namespace zandle
