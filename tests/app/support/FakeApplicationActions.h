#pragma once

#include <vector>

#include "Zandle/Fence/ApplicationActions.h"
#include "ZandleCore/Runtime/Uuid.h"

namespace zandle::test {

// Records what the fence windows ask of the application; offers the menu the test sets as the
// application's menu without a tray.
class FakeApplicationActions final : public ApplicationActions {
public:
    int settingsOpened = 0;
    std::vector<Uuid> portalRequests;
    QMenu* menu = nullptr;

    void openSettings() override { ++settingsOpened; }
    void makePortal(const Uuid& fenceID) override { portalRequests.push_back(fenceID); }
    QMenu* menuWithoutTray() override { return menu; }
};

}  // namespace zandle::test
