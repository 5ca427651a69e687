#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Platform/HotKeys/XcbHotKeyService.h"
#include "Platform/Xcb/XModifiers.h"
#include "Platform/Xcb/XcbReply.h"
#include "tests/platform/support/QtTestSupport.h"

extern char** environ;

namespace zandle {
namespace {

constexpr KeyCombination ctrlAltF{XK_f, KeyModifiers::control | KeyModifiers::alt};
constexpr int badAccess = 10;

// An X server of the test's own: Xvfb on the first free display, ended with the test. Without
// Xvfb installed, display() is empty.
class PrivateXServer {
public:
    PrivateXServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* const argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) pid_ = 0;
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && ::poll(&ready, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~PrivateXServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// The hot-key service on a real server, watched from a second client that tries the same grabs:
// a grab the service holds is refused to it with BadAccess.
class XcbHotKeyServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        if (server.display().empty()) GTEST_SKIP() << "no Xvfb to run an X server";
        if (const char* display = std::getenv("DISPLAY")) oldDisplay = display;
        ::setenv("DISPLAY", server.display().c_str(), 1);
        probe = xcb_connect(server.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(probe));
        root = xcb_setup_roots_iterator(xcb_get_setup(probe)).data->root;
    }

    void TearDown() override {
        service.reset();
        if (probe) xcb_disconnect(probe);
        if (oldDisplay) ::setenv("DISPLAY", oldDisplay->c_str(), 1);
    }

    // Every key code whose keys make `keysym`, read the plain way, without xcb-keysyms.
    std::vector<std::uint8_t> keycodesOf(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(probe);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
            probe, xcb_get_keyboard_mapping(probe, setup->min_keycode, count), nullptr));
        std::vector<std::uint8_t> found;
        if (!mapping) return found;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
        for (int i = 0; i < length; ++i) {
            const auto keycode =
                static_cast<std::uint8_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
            if (syms[i] == keysym && (found.empty() || found.back() != keycode)) found.push_back(keycode);
        }
        return found;
    }

    // A key code no key uses.
    std::uint8_t spareKeycode() {
        for (std::uint8_t keycode = 250; keycode > 100; --keycode) {
            XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
                xcb_get_keyboard_mapping_reply(probe, xcb_get_keyboard_mapping(probe, keycode, 1), nullptr));
            if (!mapping) continue;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
            const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
            if (std::all_of(syms, syms + length, [](xcb_keysym_t sym) { return sym == 0; })) return keycode;
        }
        return 0;
    }

    // Puts one key on each of Shift, Lock, Control, Mod1 .. Mod5 (0: none).
    void mapModifiers(const std::vector<std::uint32_t>& keysyms) {
        std::vector<xcb_keycode_t> keycodes;
        for (const std::uint32_t keysym : keysyms) keycodes.push_back(keysym ? keycodesOf(keysym).at(0) : 0);
        XcbReply<xcb_set_modifier_mapping_reply_t> reply(xcb_set_modifier_mapping_reply(
            probe, xcb_set_modifier_mapping(probe, 1, keycodes.data()), nullptr));
        ASSERT_TRUE(reply && reply->status == XCB_MAPPING_STATUS_SUCCESS);
    }

    // The masks of `keycode` that another client holds.
    std::set<std::uint16_t> takenMasks(std::uint8_t keycode) {
        std::vector<xcb_void_cookie_t> cookies;
        for (unsigned mask = 0; mask <= xmod::all; ++mask)
            cookies.push_back(xcb_grab_key_checked(probe, 1, root, static_cast<std::uint16_t>(mask), keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::set<std::uint16_t> taken;
        for (unsigned mask = 0; mask <= xmod::all; ++mask) {
            XcbReply<xcb_generic_error_t> error(xcb_request_check(probe, cookies[mask]));
            if (error && error->error_code == badAccess) taken.insert(static_cast<std::uint16_t>(mask));
        }
        release(keycode);
        return taken;
    }

    // Whether another client holds `mask` of `keycode`.
    bool isTaken(std::uint8_t keycode, std::uint16_t mask) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(
            probe,
            xcb_grab_key_checked(probe, 1, root, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        release(keycode);
        return error && error->error_code == badAccess;
    }

    // Gives the probe's grabs of `keycode` back, and waits until the server has, so that the
    // service never finds them held.
    void release(std::uint8_t keycode) {
        XcbReply<xcb_generic_error_t> error(
            xcb_request_check(probe, xcb_ungrab_key_checked(probe, keycode, root, XCB_MOD_MASK_ANY)));
    }

    // `base` with each mix of `locks`.
    static std::set<std::uint16_t> withLocks(std::uint16_t base, const std::vector<std::uint16_t>& locks) {
        std::set<std::uint16_t> masks{base};
        for (const std::uint16_t lock : locks) {
            const std::set<std::uint16_t> before = masks;
            for (const std::uint16_t mask : before) masks.insert(mask | lock);
        }
        return masks;
    }

    PrivateXServer server;
    std::optional<std::string> oldDisplay;
    xcb_connection_t* probe = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<XcbHotKeyService> service;
};

TEST_F(XcbHotKeyServiceTest, GrabsEveryKeyOfTheKeysymWithEveryLockAndFollowsMappingChanges) {
    mapModifiers(
        {XK_Shift_L, XK_Caps_Lock, XK_Control_L, XK_Alt_L, XK_Num_Lock, XK_Scroll_Lock, XK_Super_L, 0});
    service = XcbHotKeyService::create();
    ASSERT_TRUE(service);
    const std::uint8_t f = keycodesOf(XK_f).at(0);
    const auto registration = service->registerHotKey(1, ctrlAltF);
    ASSERT_TRUE(std::holds_alternative<HotKeyHandle>(registration));
    const std::uint16_t ctrlAlt = xmod::control | xmod::mod1;
    EXPECT_EQ(takenMasks(f), withLocks(ctrlAlt, {xmod::lock, xmod::mod2, xmod::mod3}));
    EXPECT_TRUE(takenMasks(keycodesOf(XK_g).at(0)).empty());

    // A second key starts making f; then Alt moves to Mod3, Num Lock to Mod5 and Scroll Lock goes.
    const std::uint8_t spare = spareKeycode();
    ASSERT_NE(spare, 0);
    const xcb_setup_t* setup = xcb_get_setup(probe);
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        probe, xcb_get_keyboard_mapping(probe, setup->min_keycode, 1), nullptr));
    ASSERT_TRUE(mapping);
    std::vector<xcb_keysym_t> syms(mapping->keysyms_per_keycode, 0);
    syms[0] = XK_f;
    xcb_change_keyboard_mapping(probe, 1, spare, mapping->keysyms_per_keycode, syms.data());
    mapModifiers({XK_Shift_L, XK_Caps_Lock, XK_Control_L, 0, 0, XK_Alt_L, XK_Super_L, XK_Num_Lock});
    // The service handles each change on this thread, ungrabbing first and grabbing again before
    // it returns: once the old Ctrl+Alt is free, both changes are handled. (Probing a mask the
    // service is about to grab could take it first.)
    ASSERT_TRUE(test::runEventsUntil([&] { return !isTaken(f, ctrlAlt); })) << "the old grabs stayed";
    const std::set<std::uint16_t> remapped = withLocks(xmod::control | xmod::mod3, {xmod::lock, xmod::mod5});
    EXPECT_EQ(takenMasks(f), remapped);
    EXPECT_EQ(takenMasks(spare), remapped);

    // The server may still be reading the service's ungrabs when the probe asks.
    service->unregisterHotKey(std::get<HotKeyHandle>(registration));
    EXPECT_TRUE(test::runEventsUntil([&] { return takenMasks(f).empty() && takenMasks(spare).empty(); }));
}

TEST_F(XcbHotKeyServiceTest, SaysWhyARegistrationFailedAndKeepsNothingOfIt) {
    mapModifiers({XK_Shift_L, XK_Caps_Lock, XK_Control_L, XK_Alt_L, XK_Num_Lock, 0, XK_Super_L, 0});
    service = XcbHotKeyService::create();
    ASSERT_TRUE(service);
    const std::uint8_t f = keycodesOf(XK_f).at(0);
    // Another program holds Ctrl+Alt+F with Num Lock on only.
    const std::uint16_t heldMask = xmod::control | xmod::mod1 | xmod::mod2;
    XcbReply<xcb_generic_error_t> refused(xcb_request_check(
        probe, xcb_grab_key_checked(probe, 1, root, heldMask, f, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    ASSERT_FALSE(refused);

    struct Case {
        const char* name;
        KeyCombination combination;
        HotKeyFailure failure;
    };
    const Case cases[] = {
        {"held by another program", ctrlAltF, HotKeyFailure::taken},
        {"no key", {keysyms::noSymbol, ctrlAltF.modifiers}, HotKeyFailure::noSuchKey},
        {"a keysym this keyboard lacks", {XK_hebrew_aleph, ctrlAltF.modifiers}, HotKeyFailure::noSuchKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HotKeyRegistration registration = service->registerHotKey(1, c.combination);
        ASSERT_TRUE(std::holds_alternative<HotKeyFailure>(registration));
        EXPECT_EQ(std::get<HotKeyFailure>(registration), c.failure);
    }
    xcb_ungrab_key(probe, f, root, heldMask);
    EXPECT_TRUE(test::runEventsUntil([&] { return takenMasks(f).empty(); }))
        << "the grabs taken before the refusal stayed";

    const HotKeyRegistration again = service->registerHotKey(1, ctrlAltF);
    EXPECT_TRUE(std::holds_alternative<HotKeyHandle>(again)) << "the key is free now";
}

}  // namespace
}  // namespace zandle
