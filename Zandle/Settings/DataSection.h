#pragma once

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QGroupBox>

namespace zandle {

class FenceStore;
class FileActions;

// "Data": where the document lives, with a button that shows it in the file manager.
class DataSection : public QGroupBox {
    Q_DECLARE_TR_FUNCTIONS(DataSection)

public:
    DataSection(std::shared_ptr<FenceStore> store, FileActions& fileActions, QWidget* parent = nullptr);

    // The controls the keyboard visits, top to bottom.
    std::vector<QWidget*> tabOrder() const { return {reveal_}; }

private:
    std::shared_ptr<FenceStore> store_;
    FileActions& fileActions_;
    QWidget* reveal_ = nullptr;
};

}  // namespace zandle
