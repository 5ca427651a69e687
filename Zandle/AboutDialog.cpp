#include "Zandle/AboutDialog.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "Zandle/Widgets/BundledIcons.h"

namespace zandle {
namespace {

QLabel* centredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

QString AboutDialog::versionText() {
    return tr("Version %1").arg(QStringLiteral(ZANDLE_VERSION));
}

QString AboutDialog::descriptionText() {
    return tr("A desktop organiser that gathers the files on your desktop into translucent glass fences.");
}

QString AboutDialog::licenceText() {
    return tr("Released under the MIT License");
}

AboutDialog::AboutDialog(const Path& documentPath, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Zandle"));
    const QIcon appIcon = bundledIcon({QStringLiteral(":/icons/zandle-256.png")});
    setWindowIcon(appIcon);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->setContentsMargins(28, 24, 28, 18);

    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon.pixmap(64, 64));
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);

    QLabel* name = centredLabel(QStringLiteral("Zandle"), this);
    QFont nameFont = name->font();
    nameFont.setPixelSize(20);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);

    QLabel* version = centredLabel(versionText(), this);
    version->setObjectName(QStringLiteral("version"));
    column->addWidget(version);
    QLabel* description = centredLabel(descriptionText(), this);
    description->setObjectName(QStringLiteral("description"));
    column->addWidget(description);
    QLabel* licence = centredLabel(licenceText(), this);
    licence->setObjectName(QStringLiteral("licence"));
    column->addWidget(licence);

    // The path is selectable so it can be copied into a file manager or a terminal.
    QLabel* document =
        centredLabel(tr("Document: %1").arg(QString::fromStdString(documentPath.string())), this);
    document->setObjectName(QStringLiteral("document"));
    document->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette secondary = document->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    document->setPalette(secondary);
    column->addWidget(document);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    column->addWidget(buttons);
    setFixedSize(sizeHint());
}

void AboutDialog::present() {
    show();
    raise();
    activateWindow();
}

}  // namespace zandle
