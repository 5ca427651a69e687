#pragma once

#include <QCoreApplication>
#include <QDialog>

#include "ZandleCore/Runtime/Vocabulary.h"

namespace zandle {

// A small window with the program's name, version, what it does, its licence and where the
// document is kept. One per application, shown again when asked for again.
class AboutDialog : public QDialog {
    // Its texts are translated in its own context, not QDialog's.
    Q_DECLARE_TR_FUNCTIONS(AboutDialog)

public:
    explicit AboutDialog(const Path& documentPath, QWidget* parent = nullptr);

    static QString versionText();
    static QString descriptionText();
    static QString licenceText();

    // Shows the window, or brings it forward when it is already open.
    void present();
};

}  // namespace zandle
