#pragma once

#include <QGroupBox>

namespace zandle {

// "快捷键": the system-wide key combinations and what they do, for reading only.
class HotKeySection : public QGroupBox {
public:
    explicit HotKeySection(QWidget* parent = nullptr);
};

}  // namespace zandle
