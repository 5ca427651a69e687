#include "Zandle/Settings/SnapshotList.h"

#include <chrono>

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "Zandle/Settings/SettingsForm.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

SnapshotList::SnapshotList(std::shared_ptr<FenceStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    refresh();
    storeChanges_ = store_->observeChanges([this] { refresh(); });
}

SnapshotList::~SnapshotList() = default;

// A session without a locale (C/POSIX) would get month names and seconds: it gets an ISO date.
QString SnapshotList::dateText(const QDateTime& date, const QLocale& locale) {
    if (locale.language() == QLocale::C) return date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return locale.toString(date, QLocale::ShortFormat);
}

QWidget* SnapshotList::buildRow(const LayoutSnapshot& snapshot) {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("snapshot-%1").arg(SettingsForm::qs(snapshot.id.toString())));
    QHBoxLayout* r = SettingsForm::row(line);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SettingsForm::sized(SettingsForm::label(SettingsForm::qs(snapshot.name), line, 12), 12,
                                         QFont::Medium));
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(snapshot.date.time_since_epoch()).count();
    QLabel* date = SettingsForm::secondary(
        SettingsForm::label(dateText(QDateTime::fromMSecsSinceEpoch(millis), QLocale::system()), line, 10));
    date->setObjectName(QStringLiteral("date"));
    texts->addWidget(date);
    r->addLayout(texts);
    r->addStretch(1);
    const Uuid id = snapshot.id;
    auto* restore = new QPushButton(tr("Restore"), line);
    connect(restore, &QPushButton::clicked, this, [this, id] { store_->restoreLayoutSnapshot(id); });
    r->addWidget(restore);
    auto* remove = new QPushButton(tr("Delete"), line);
    QPalette destructive = remove->palette();
    destructive.setColor(QPalette::ButtonText, QColor(0xd7, 0x26, 0x1e));
    remove->setPalette(destructive);
    connect(remove, &QPushButton::clicked, this, [this, id] { store_->deleteLayoutSnapshot(id); });
    r->addWidget(remove);
    buttons_.insert(buttons_.end(), {restore, remove});
    return line;
}

void SnapshotList::refresh() {
    const auto& snapshots = store_->document().settings.layoutSnapshots;
    std::vector<std::string> snapshotKeys;
    for (const LayoutSnapshot& s : snapshots)
        snapshotKeys.push_back(s.id.toString() + "\n" + s.name + "\n" +
                               std::to_string(s.date.time_since_epoch().count()));
    if (snapshotKeys == snapshotKeys_) return;
    // The old rows may be running the click that led here: they go once it has returned.
    for (QWidget* old : rows_) {
        column_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    rows_.clear();
    buttons_.clear();
    for (const LayoutSnapshot& snapshot : snapshots) {
        QWidget* line = buildRow(snapshot);
        column_->addWidget(line);
        line->show();  // at once, not when the layout next runs
        rows_.push_back(line);
    }
    snapshotKeys_ = std::move(snapshotKeys);
    if (onRebuilt) onRebuilt();
}

}  // namespace zandle
