#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "Zandle/Settings/SnapshotList.h"
#include "Zandle/Settings/SnapshotSection.h"
#include "tests/app/support/SettingsFixture.h"

namespace zandle {
namespace {

TEST(SnapshotListTest, SnapshotDatesAreNumericWithAShortTime) {
    const QDateTime date(QDate(2026, 12, 14), QTime(9, 5, 7));
    const std::pair<QLocale, QString> cases[] = {
        {QLocale(QStringLiteral("zh_CN")), QStringLiteral("2026/12/14 09:05")},
        {QLocale(QStringLiteral("de_DE")), QStringLiteral("14.12.26 09:05")},
        {QLocale::c(), QStringLiteral("2026-12-14 09:05")},  // no month names, no seconds
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(SnapshotList::dateText(date, locale), expected) << locale.name().toStdString();
}

class SnapshotSectionTest : public test::SettingsFixture {
protected:
    std::unique_ptr<SnapshotSection> makeSection() {
        auto section = std::make_unique<SnapshotSection>(fx.store);
        section->show();
        return section;
    }
    std::vector<QWidget*> snapshotRows(QWidget& section) {
        std::vector<QWidget*> rows;
        for (const LayoutSnapshot& s : fx.store->document().settings.layoutSnapshots) {
            QWidget* row = nullptr;
            for (QWidget* w : section.findChildren<QWidget*>(
                     QStringLiteral("snapshot-%1").arg(QString::fromStdString(s.id.toString()))))
                if (w->isVisibleTo(&section)) row = w;
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(SnapshotSectionTest, SnapshotRowsInStoredOrderAndDeleteRemovesOneAtOnce) {
    fx.addFence({0, 0, 300, 200}, "A");
    fx.store->saveLayoutSnapshot(std::string("一"));
    fx.store->saveLayoutSnapshot(std::string("二"));
    auto section = makeSection();
    QPushButton* save = button(*section, QStringLiteral("Save Current Layout"));
    ASSERT_NE(save, nullptr);
    save->click();
    const auto snapshots = fx.store->document().settings.layoutSnapshots;
    ASSERT_EQ(snapshots.size(), 3u);

    QCoreApplication::processEvents();  // lays the new rows out
    std::vector<QWidget*> rows = snapshotRows(*section);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_NE(rows[i], nullptr) << i;
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(snapshots[i].date.time_since_epoch())
                .count();
        EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("date"))->text(),
                  SnapshotList::dateText(QDateTime::fromMSecsSinceEpoch(millis), QLocale::system()));
    }
    // Rows appear in the stored order, whatever their layout position.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1]->y(), rows[i]->y());

    QPushButton* remove = button(*rows[1], QStringLiteral("Delete"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto left = fx.store->document().settings.layoutSnapshots;
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].id, snapshots[0].id);
    EXPECT_EQ(left[1].id, snapshots[2].id);
    EXPECT_EQ(snapshotRows(*section).size(), 2u);
    for (QWidget* row : snapshotRows(*section)) EXPECT_NE(row, nullptr);
}

}  // namespace
}  // namespace zandle
