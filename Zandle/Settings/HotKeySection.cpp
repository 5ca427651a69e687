#include "Zandle/Settings/HotKeySection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Zandle/Settings/SettingsForm.h"

namespace zandle {
namespace {

// What a key does (translated in the HotKeySection context) and the keys, which every language
// writes alike. A row may also name the menu entry that does the same.
struct HotKey {
    const char* action;
    const char* keys;
    const char* alsoInMenu = nullptr;
};

constexpr HotKey hotKeys[] = {
    {QT_TRANSLATE_NOOP("HotKeySection", "Clean desktop (fences and icons hidden)"), "Ctrl+Alt+F"},
    {QT_TRANSLATE_NOOP("HotKeySection", "Draw a new fence"), "Ctrl+Alt+N"},
    {QT_TRANSLATE_NOOP("HotKeySection", "Show or hide the fences only"), "Ctrl+Alt+H",
     QT_TRANSLATE_NOOP("HotKeySection", "Tray menu → Hide All Fences")},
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

HotKeySection::HotKeySection(QWidget* parent) : QGroupBox(tr("Hot Keys"), parent) {
    QVBoxLayout* column = SettingsForm::sectionColumn(this);
    for (const HotKey& hotKey : hotKeys) {
        QHBoxLayout* r = SettingsForm::row();
        r->addWidget(SettingsForm::label(tr(hotKey.action), this));
        r->addStretch(1);
        if (hotKey.alsoInMenu) r->addWidget(keyBadge(tr(hotKey.alsoInMenu), this));
        r->addWidget(keyBadge(QString::fromUtf8(hotKey.keys), this));
        column->addLayout(r);
    }
    column->addWidget(SettingsForm::smallNote(
        tr("Double-click a fence's title bar to roll it up; drag the title bar to move the fence."), this));
}

}  // namespace zandle
