#pragma once

#include <QCoreApplication>
#include <QWidget>

namespace zandle {

// The top of the settings window: the grid mark, the program's name and what it is.
class SettingsHeader : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(SettingsHeader)

public:
    explicit SettingsHeader(QWidget* parent);
};

}  // namespace zandle
