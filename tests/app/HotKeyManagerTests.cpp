#include <gtest/gtest.h>

#include "Platform/HotKeys/FakeHotKeyService.h"
#include "Zandle/Input/HotKeyManager.h"
#include "tests/app/support/ManualMainQueue.h"

namespace zandle {
namespace {

using Slot = HotKeyManager::Slot;

class HotKeyManagerTest : public ::testing::Test {
protected:
    FakeHotKeyService service;
    std::shared_ptr<test::ManualMainQueue> queue = std::make_shared<test::ManualMainQueue>();
};

TEST_F(HotKeyManagerTest, RegisteringASlotAgainReplacesItsCombination) {
    HotKeyManager manager(service, queue);
    int first = 0, second = 0;
    manager.registerSlot(Slot::cleanDesktop, 3, 6144, [&] { ++first; });
    manager.registerSlot(Slot::cleanDesktop, 45, 4096, [&] { ++second; });
    ASSERT_EQ(service.live.size(), 1u);
    EXPECT_EQ(service.live.begin()->second, (FakeHotKeyService::Combination{1, 45, 4096}));
    EXPECT_EQ(service.unregistered, std::vector<HotKeyHandle>{1}) << "the first handle goes first";
    EXPECT_EQ(service.installCalls, 1) << "one handler serves every slot";

    service.press(1);
    queue->runDue();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(HotKeyManagerTest, APressRunsItsSlotsCallbackFromTheMainQueue) {
    HotKeyManager manager(service, queue);
    std::vector<std::string> ran;
    manager.registerSlot(Slot::cleanDesktop, 3, 6144, [&] { ran.push_back("clean"); });
    manager.registerSlot(Slot::drawFence, 45, 6144, [&] { ran.push_back("draw"); });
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
    manager.registerSlot(Slot::cleanDesktop, 3, 6144, [&] { ++ran; });
    service.press(2);
    service.press(7);
    queue->runDue();
    EXPECT_EQ(ran, 0);
}

TEST_F(HotKeyManagerTest, LogsEachRegistrationAsWritten) {
    HotKeyManager manager(service, queue);
    testing::internal::CaptureStderr();
    manager.registerSlot(Slot::cleanDesktop, 3, 6144, [] {});
    manager.registerSlot(Slot::drawFence, 45, 6144, [] {});
    manager.registerSlot(Slot::cleanDesktop, 0x7A, 256 | 512, [] {});
    service.registerStatus = 10;
    manager.registerSlot(Slot::drawFence, 45, 6144, [] {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zandle: hotkey cleanDesktop registered keyCode=3 modifiers=0x1800\n"
              "Zandle: hotkey drawFence registered keyCode=45 modifiers=0x1800\n"
              "Zandle: hotkey cleanDesktop registered keyCode=122 modifiers=0x300\n"
              "Zandle: RegisterEventHotKey(drawFence) failed: 10\n");
}

TEST_F(HotKeyManagerTest, AFailedRegistrationKeepsNoHandleButKeepsTheCallback) {
    HotKeyManager manager(service, queue);
    int ran = 0;
    service.registerStatus = 10;
    testing::internal::CaptureStderr();
    manager.registerSlot(Slot::cleanDesktop, 3, 6144, [&] { ++ran; });
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(manager.isRegistered(Slot::cleanDesktop));
    EXPECT_TRUE(service.live.empty());

    service.registerStatus = 0;
    manager.registerSlot(Slot::drawFence, 45, 6144, [] {});
    service.press(1);  // a press the system would not send; the stored callback still answers it
    queue->runDue();
    EXPECT_EQ(ran, 1);
}

TEST_F(HotKeyManagerTest, AFailedHandlerInstallRegistersNothingAndIsTriedAgain) {
    HotKeyManager manager(service, queue);
    service.installStatus = -108;
    testing::internal::CaptureStderr();
    manager.registerSlot(Slot::cleanDesktop, 3, 6144, [] {});
    manager.registerSlot(Slot::drawFence, 45, 6144, [] {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zandle: InstallEventHandler failed: -108\nZandle: InstallEventHandler failed: -108\n");
    EXPECT_TRUE(service.live.empty());
    service.installStatus = 0;
    testing::internal::CaptureStderr();
    manager.registerSlot(Slot::drawFence, 45, 6144, [] {});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(service.installCalls, 3);
    EXPECT_TRUE(manager.isRegistered(Slot::drawFence));
}

TEST_F(HotKeyManagerTest, UnregisterAllForgetsEverythingAndDestructionDoesItToo) {
    int ran = 0;
    {
        HotKeyManager manager(service, queue);
        manager.registerSlot(Slot::cleanDesktop, 3, 6144, [&] { ++ran; });
        manager.registerSlot(Slot::drawFence, 45, 6144, [&] { ++ran; });
        manager.unregisterAll();
        EXPECT_TRUE(service.live.empty());
        EXPECT_FALSE(service.handler) << "the handler is removed";
        manager.registerSlot(Slot::cleanDesktop, 3, 6144, [&] { ++ran; });
        EXPECT_EQ(service.installCalls, 2);
        service.press(1);  // queued, then the manager goes
    }
    EXPECT_TRUE(service.live.empty());
    queue->runDue();
    EXPECT_EQ(ran, 0) << "a press queued before the manager went runs nothing";
}

}  // namespace
}  // namespace zandle
