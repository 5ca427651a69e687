#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "ZandleCore/Runtime/Signal.h"

class QDateTime;
class QLocale;
class QVBoxLayout;

namespace zandle {

class FenceStore;
struct LayoutSnapshot;

// The saved layout snapshots, one row each in the stored order: name, date, restore and delete.
// The rows are rebuilt only when the snapshots themselves change.
class SnapshotList : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(SnapshotList)

public:
    explicit SnapshotList(std::shared_ptr<FenceStore> store, QWidget* parent = nullptr);
    ~SnapshotList() override;

    // A snapshot's date as the user's locale writes a numeric date and a short time.
    static QString dateText(const QDateTime& date, const QLocale& locale);

    // The buttons the keyboard visits, top to bottom.
    std::vector<QWidget*> tabOrder() const { return buttons_; }

    // Runs after the rows were rebuilt: their buttons are new.
    std::function<void()> onRebuilt;

private:
    void refresh();
    QWidget* buildRow(const LayoutSnapshot& snapshot);

    std::shared_ptr<FenceStore> store_;
    QVBoxLayout* column_ = nullptr;
    std::vector<QWidget*> rows_;
    std::vector<QWidget*> buttons_;
    // What the rows were last built from.
    std::vector<std::string> snapshotKeys_;
    Subscription storeChanges_;
};

}  // namespace zandle
