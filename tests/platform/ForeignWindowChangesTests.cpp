/*
 * Drives ForeignWindowChanges, which is built with our window id range, the root and the starting
 * client list, and takes top-level events through note. In settle it decides whether any window of
 * another program changed, asking its callback for the current client list. Each case feeds its
 * bursts in order to one tracker, so frames and windows remembered from an earlier burst decide
 * later ones. A frame counts as ours while it holds one of our windows and stops being ours once
 * another program's window is reparented into it. A frame that is gone before it framed anything
 * counts as a change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/DesktopShell/ForeignWindowChanges.h"

namespace zandle {
namespace {

using Kind = TopLevelEvent::Kind;

constexpr std::uint32_t root = 0x1e6;
constexpr OwnWindowIds ours{0x0400000, 0x01fffff};  // our windows: 0x04xxxxx and 0x05xxxxx
constexpr std::uint32_t panel = 0x0400007;
constexpr std::uint32_t menu = 0x0400031;
constexpr std::uint32_t panelFrame = 0x0200a11;  // the window manager's (0x02xxxxx)
constexpr std::uint32_t otherFrame = 0x0200b22;
constexpr std::uint32_t desktop = 0x0a00003;  // a file manager's desktop window

// created gives the root as the parent, reparented gives the new parent, and every other kind
// carries 0.
TopLevelEvent created(std::uint32_t w) {
    return {Kind::created, w, root};
}
TopLevelEvent destroyed(std::uint32_t w) {
    return {Kind::destroyed, w, 0};
}
TopLevelEvent mapped(std::uint32_t w) {
    return {Kind::mapped, w, 0};
}
TopLevelEvent unmapped(std::uint32_t w) {
    return {Kind::unmapped, w, 0};
}
TopLevelEvent reparented(std::uint32_t w, std::uint32_t parent) {
    return {Kind::reparented, w, parent};
}
TopLevelEvent clientListChanged() {
    return {Kind::clientListChanged, 0, 0};
}

// Each burst is noted and settled in turn on one tracker that starts with `clients`.
TEST(ForeignWindowChanges, LooksAgainOnlyWhenAnotherProgramsWindowsChanged) {
    // othersChanged is what settle must return for this burst.
    struct Burst {
        std::vector<TopLevelEvent> events;
        std::vector<std::uint32_t> clientList;  // the list after the burst
        bool othersChanged;
    };
    struct Case {
        std::string name;
        std::vector<std::uint32_t> clients;
        std::vector<Burst> bursts;
    };
    // In the reordered case the same ids in a new order give false, so order alone is not a change
    // for settle.
    const std::vector<Case> cases = {
        {"a panel of ours is framed, mapped and listed",
         {},
         {{{created(panel), created(panelFrame), reparented(panel, panelFrame), mapped(panelFrame),
            clientListChanged()},
           {panel},
           false}}},
        {"the frame's events come in a later burst than the framing",
         {},
         {{{created(panel), created(panelFrame), reparented(panel, panelFrame)}, {}, false},
          {{mapped(panelFrame), clientListChanged()}, {panel}, false},
          {{unmapped(panelFrame), destroyed(panelFrame), clientListChanged()}, {}, false}}},
        {"a desktop window comes in a frame of the window manager's",
         {panel},
         {{{created(desktop), created(otherFrame), reparented(desktop, otherFrame), mapped(otherFrame),
            clientListChanged()},
           {panel, desktop},
           true}}},
        {"an unmanaged desktop window maps on the root",
         {},
         {{{created(desktop)}, {}, true}, {{mapped(desktop)}, {}, true}, {{unmapped(desktop)}, {}, true}}},
        {"our menus come and go",
         {},
         {{{created(menu), mapped(menu)}, {}, false}, {{unmapped(menu), destroyed(menu)}, {}, false}}},
        {"the client list alone changes for another program",
         {panel, desktop},
         {{{clientListChanged()}, {panel}, true}, {{clientListChanged()}, {panel, desktop}, true}}},
        {"the client list is only reordered",
         {panel, desktop},
         {{{clientListChanged()}, {desktop, panel}, false}}},
        {"a frame that goes before it framed anything may have been anyone's",
         {},
         {{{created(otherFrame), destroyed(otherFrame)}, {}, true}}},
        {"a frame of ours gone, its id framing another program's window",
         {panel},
         {{{created(panelFrame), reparented(panel, panelFrame), mapped(panelFrame)}, {panel}, false},
          {{unmapped(panelFrame), reparented(panel, root), destroyed(panelFrame)}, {panel}, false},
          {{created(panelFrame), reparented(desktop, panelFrame), mapped(panelFrame), clientListChanged()},
           {panel, desktop},
           true}}},
        {"a frame of ours that takes in another program's window is no longer ours",
         {panel},
         {{{created(panelFrame), reparented(panel, panelFrame)}, {panel}, false},
          {{reparented(panel, root)}, {panel}, false},
          {{reparented(desktop, panelFrame)}, {panel}, true},
          {{unmapped(panelFrame)}, {panel}, true}}},
    };
    // Each case gets a fresh tracker, but its bursts share one; pending must be true after each
    // noted burst and false once settle has run.
    for (const Case& c : cases) {
        ForeignWindowChanges changes(ours, root, c.clients);
        for (std::size_t i = 0; i < c.bursts.size(); ++i) {
            const Burst& burst = c.bursts[i];
            for (const TopLevelEvent& event : burst.events) changes.note(event);
            EXPECT_TRUE(changes.pending()) << c.name << ", burst " << i;
            // The callback hands settle the list as it stands after this burst. In the reuse case,
            // panelFrame first frames panel and counts as ours; after it is destroyed the same id
            // frames desktop, and that burst must report true.
            EXPECT_EQ(changes.settle([&] { return burst.clientList; }), burst.othersChanged)
                << c.name << ", burst " << i;
            EXPECT_FALSE(changes.pending()) << c.name << ", burst " << i;
        }
    }
}

// One look at the client list per burst at most, and none while it did not change.
TEST(ForeignWindowChanges, ReadsTheClientListOnlyAfterItChanged) {
    ForeignWindowChanges changes(ours, root, {});
    int reads = 0;
    const auto read = [&] {
        ++reads;
        return std::vector<std::uint32_t>{panel};
    };
    // A burst without clientListChanged settles with no read, while three notices in one burst
    // cost a single read.
    changes.note(created(menu));
    changes.settle(read);
    EXPECT_EQ(reads, 0);
    for (int i = 0; i < 3; ++i) changes.note(clientListChanged());
    changes.settle(read);
    EXPECT_EQ(reads, 1);
}

// Without Qt's connection no window counts as ours, and every change is looked at.
TEST(ForeignWindowChanges, WithoutOwnIdsEveryWindowIsAnothers) {
    // With default OwnWindowIds, creating panel and then listing it must both report a change.
    ForeignWindowChanges changes(OwnWindowIds{}, root, {});
    changes.note(created(panel));
    EXPECT_TRUE(changes.settle([] { return std::vector<std::uint32_t>{}; }));
    changes.note(clientListChanged());
    EXPECT_TRUE(changes.settle([] { return std::vector<std::uint32_t>{panel}; }));
}

}  // namespace
}  // namespace zandle
