#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "Zandle/QtTranslations.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

TEST(QtTranslations, StandardButtonsSpeakChinese) {
    test::ensureApplication();
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "取消");
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), "关闭");
}

}  // namespace
}  // namespace zandle
