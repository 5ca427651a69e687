#pragma once

#include <QCoreApplication>
#include <QGroupBox>

namespace zandle {

// "Hot Keys": the system-wide key combinations and what they do, for reading only.
class HotKeySection : public QGroupBox {
    Q_DECLARE_TR_FUNCTIONS(HotKeySection)

public:
    explicit HotKeySection(QWidget* parent = nullptr);
};

}  // namespace zandle
