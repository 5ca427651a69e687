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
    return QStringLiteral("版本 %1").arg(QStringLiteral(ZANDLE_VERSION));
}

QString AboutDialog::descriptionText() {
    return QStringLiteral("把桌面上的文件收进半透明玻璃围栏的桌面整理工具。");
}

QString AboutDialog::licenceText() {
    return QStringLiteral("以 MIT 许可证发布");
}

AboutDialog::AboutDialog(const Path& documentPath, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于 Zandle"));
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
        centredLabel(QStringLiteral("文档：%1").arg(QString::fromStdString(documentPath.string())), this);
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
