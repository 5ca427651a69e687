#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QGroupBox>

namespace zandle {

class FenceStore;
class SnapshotList;

// "Layout Snapshots": saving the place and rolled-up state of every fence, and the saved snapshots.
class SnapshotSection : public QGroupBox {
    Q_DECLARE_TR_FUNCTIONS(SnapshotSection)

public:
    explicit SnapshotSection(std::shared_ptr<FenceStore> store, QWidget* parent = nullptr);

    // The controls the keyboard visits, top to bottom.
    std::vector<QWidget*> tabOrder() const;

    // Runs after the snapshot rows were rebuilt: their buttons are new.
    std::function<void()> onRebuilt;

private:
    std::shared_ptr<FenceStore> store_;
    QWidget* saveSnapshot_ = nullptr;
    SnapshotList* list_ = nullptr;
};

}  // namespace zandle
