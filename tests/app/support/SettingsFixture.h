#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QString>
#include <QWidget>

#include "Platform/Autostart/FakeAutostart.h"
#include "tests/app/support/StoreFixture.h"

namespace zandle::test {

// The settings window or one of its sections over a store in a temporary folder, with fake
// desktop services.
class SettingsFixture : public ::testing::Test {
protected:
    template <typename T>
    static T* child(QWidget& view, const QString& name) {
        T* found = view.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static QWidget* fenceBlock(QWidget& view, const Fence& fence) {
        return view.findChild<QWidget*>(
            QStringLiteral("fence-%1").arg(QString::fromStdString(fence.id.toString())));
    }
    // The visible button with that title; rows on their way out are hidden.
    static QPushButton* button(QWidget& parent, const QString& title) {
        for (QPushButton* b : parent.findChildren<QPushButton*>())
            if (b->text() == title && b->isVisibleTo(&parent)) return b;
        return nullptr;
    }

    StoreFixture fx;
    FakeDesktopIcons icons;
    FakeAutostart login;
};

}  // namespace zandle::test
