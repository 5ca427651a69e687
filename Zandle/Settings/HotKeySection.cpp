#include "Zandle/Settings/HotKeySection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Zandle/Settings/SettingsForm.h"

namespace zandle {
namespace {

struct HotKey {
    const char* action;
    const char* keys;
};

constexpr HotKey hotKeys[] = {
    {"清爽桌面（围栏+图标全隐）", "⌃⌥F"},
    {"框选新建围栏", "⌃⌥N"},
    {"仅显隐围栏", "菜单栏 → 隐藏所有围栏"},
};

QLabel* keyBadge(const QString& text, QWidget* parent) {
    QLabel* badge = SettingsForm::sized(SettingsForm::label(text, parent, 11), 11, QFont::Medium);
    const QColor fill = badge->palette().color(QPalette::WindowText);
    badge->setStyleSheet(
        QStringLiteral("QLabel { padding: 3px 8px; border-radius: 5px; background: rgba(%1, %2, %3, 26); }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue()));
    return badge;
}

}  // namespace

HotKeySection::HotKeySection(QWidget* parent) : QGroupBox(QStringLiteral("快捷键"), parent) {
    QVBoxLayout* column = SettingsForm::sectionColumn(this);
    for (const HotKey& hotKey : hotKeys) {
        QHBoxLayout* r = SettingsForm::row();
        r->addWidget(SettingsForm::label(QString::fromUtf8(hotKey.action), this));
        r->addStretch(1);
        r->addWidget(keyBadge(QString::fromUtf8(hotKey.keys), this));
        column->addLayout(r);
    }
    column->addWidget(
        SettingsForm::smallNote(QStringLiteral("双击围栏标题栏可将其卷起；拖动标题栏移动围栏。"), this));
}

}  // namespace zandle
