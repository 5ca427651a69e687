/*
 * Tests the hot-key manager against a fake hot-key service and a main queue that runs posted work
 * only on runDue. Each slot holds at most one registration, and registering it again unregisters
 * the old handle first. One shared handler, installed on demand, serves every slot. A press inside
 * the system's handler only queues its slot's callback, which runs later from the queue; press id
 * 1 reaches the cleanDesktop slot and 2 the drawFence slot.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "Platform/HotKeys/FakeHotKeyService.h"
#include "Zandle/Input/HotKeyManager.h"
#include "tests/app/support/ManualMainQueue.h"

namespace zandle {
namespace {

using Slot = HotKeyManager::Slot;

constexpr KeyCombination ctrlAltF{XK_f, KeyModifiers::control | KeyModifiers::alt};
constexpr KeyCombination ctrlAltN{XK_n, KeyModifiers::control | KeyModifiers::alt};
constexpr KeyCombination ctrlN{XK_n, KeyModifiers::control};

class HotKeyManagerTest : public ::testing::Test {
protected:
    FakeHotKeyService service;
    // Shared so the queue can outlive the manager: the last test runs it after the manager is
    // destroyed.
    std::shared_ptr<test::ManualMainQueue> queue = std::make_shared<test::ManualMainQueue>();
};

TEST_F(HotKeyManagerTest, RegisteringASlotAgainReplacesItsCombination) {
    HotKeyManager manager(service, queue);
    int first = 0, second = 0;
    manager.registerSlot(Slot::cleanDesktop, ctrlAltF, [&] { ++first; });
    manager.registerSlot(Slot::cleanDesktop, ctrlN, [&] { ++second; });
    // Replacing the combination leaves one live registration, not two.
    ASSERT_EQ(service.live.size(), 1u);
    // The slot keeps its id 1 and now carries the new combination.
    EXPECT_EQ(service.live.begin()->second, (FakeHotKeyService::Registration{1, ctrlN}));
    EXPECT_EQ(service.unregistered, std::vector<HotKeyHandle>{1}) << "the first handle goes first";
    EXPECT_EQ(service.installCalls, 1) << "one handler serves every slot";

    service.press(1);
    queue->runDue();
    // Only the newer callback answers id 1.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(HotKeyManagerTest, APressRunsItsSlotsCallbackFromTheMainQueue) {
    HotKeyManager manager(service, queue);
    std::vector<std::string> ran;
    manager.registerSlot(Slot::cleanDesktop, ctrlAltF, [&] { ran.push_back("clean"); });
    manager.registerSlot(Slot::drawFence, ctrlAltN, [&] { ran.push_back("draw"); });
    service.press(2);
    EXPECT_TRUE(ran.empty()) << "the system's handler must return before the action runs";
    queue->runDue();
    service.press(1);
    queue->runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"draw", "clean"}));
}

TEST_F(HotKeyManagerTest, AnIdWithoutACallbackRunsNothing) {
    HotKeyManager manager(service, queue);
    int ran = 0;
    manager.registerSlot(Slot::cleanDesktop, ctrlAltF, [&] { ++ran; });
    // Id 2 belongs to a slot never registered here, and 7 to no slot; neither queues anything.
    service.press(2);
    service.press(7);
    queue->runDue();
    EXPECT_EQ(ran, 0);
}

TEST_F(HotKeyManagerTest, LogsEachRegistrationAndWhyOneFailed) {
    HotKeyManager manager(service, queue);
    testing::internal::CaptureStderr();
    manager.registerSlot(Slot::cleanDesktop, ctrlAltF, [] {});
    manager.registerSlot(Slot::drawFence, ctrlAltN, [] {});
    // Modifiers print in a fixed order, Shift before Super, whatever order they were combined in.
    manager.registerSlot(Slot::cleanDesktop, {XK_F1, KeyModifiers::super | KeyModifiers::shift}, [] {});
    // Each failure kind has its own wording, while the slot and combination stay the same.
    for (const HotKeyFailure failure : {HotKeyFailure::taken, HotKeyFailure::noSuchKey,
                                        HotKeyFailure::unavailable, HotKeyFailure::refused}) {
        service.failure = failure;
        manager.registerSlot(Slot::drawFence, ctrlAltN, [] {});
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zandle: hot key cleanDesktop registered: Ctrl+Alt+F\n"
              "Zandle: hot key drawFence registered: Ctrl+Alt+N\n"
              "Zandle: hot key cleanDesktop registered: Shift+Super+F1\n"
              "Zandle: hot key drawFence not registered: Ctrl+Alt+N is taken by another program\n"
              "Zandle: hot key drawFence not registered: Ctrl+Alt+N is on no key of this keyboard\n"
              "Zandle: hot key drawFence not registered: Ctrl+Alt+N: no hot keys without an X display\n"
              "Zandle: hot key drawFence not registered: the X server refused Ctrl+Alt+N\n");
}

TEST_F(HotKeyManagerTest, AFailedRegistrationKeepsNoHandleButKeepsTheCallback) {
    HotKeyManager manager(service, queue);
    int ran = 0;
    service.failure = HotKeyFailure::taken;
    testing::internal::CaptureStderr();
    manager.registerSlot(Slot::cleanDesktop, ctrlAltF, [&] { ++ran; });
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(manager.isRegistered(Slot::cleanDesktop));
    EXPECT_TRUE(service.live.empty());

    service.failure.reset();
    manager.registerSlot(Slot::drawFence, ctrlAltN, [] {});
    service.press(1);  // a press the system would not send; the stored callback still answers it
    queue->runDue();
    EXPECT_EQ(ran, 1);
}

TEST_F(HotKeyManagerTest, AFailedHandlerInstallRegistersNothingAndIsTriedAgain) {
    HotKeyManager manager(service, queue);
    // A nonzero install status fails every registration, and each attempt logs it.
    service.installStatus = -108;
    testing::internal::CaptureStderr();
    manager.registerSlot(Slot::cleanDesktop, ctrlAltF, [] {});
    manager.registerSlot(Slot::drawFence, ctrlAltN, [] {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zandle: hot-key handler not installed: status -108\n"
              "Zandle: hot-key handler not installed: status -108\n");
    EXPECT_TRUE(service.live.empty());
    service.installStatus = 0;
    testing::internal::CaptureStderr();
    manager.registerSlot(Slot::drawFence, ctrlAltN, [] {});
    testing::internal::GetCapturedStderr();
    // Each of the three calls tried the install again, so a failed install is not remembered.
    EXPECT_EQ(service.installCalls, 3);
    EXPECT_TRUE(manager.isRegistered(Slot::drawFence));
}

TEST_F(HotKeyManagerTest, UnregisterAllForgetsEverythingAndDestructionDoesItToo) {
    int ran = 0;
    {
        HotKeyManager manager(service, queue);
        manager.registerSlot(Slot::cleanDesktop, ctrlAltF, [&] { ++ran; });
        manager.registerSlot(Slot::drawFence, ctrlAltN, [&] { ++ran; });
        manager.unregisterAll();
        EXPECT_TRUE(service.live.empty());
        EXPECT_FALSE(service.handler) << "the handler is removed";
        manager.registerSlot(Slot::cleanDesktop, ctrlAltF, [&] { ++ran; });
        // Re-registering after unregisterAll installs the handler a second time.
        EXPECT_EQ(service.installCalls, 2);
        service.press(1);  // queued, then the manager goes
    }
    // Destruction unregisters just as unregisterAll does.
    EXPECT_TRUE(service.live.empty());
    // The queued work runs after the manager is gone, so it must find no callback to call.
    queue->runDue();
    EXPECT_EQ(ran, 0) << "a press queued before the manager went runs nothing";
}

}  // namespace
}  // namespace zandle
