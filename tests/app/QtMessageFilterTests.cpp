#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <vector>

#include "Zandle/QtMessageFilter.h"
#include "tests/app/support/AppTestSupport.h"

namespace zandle {
namespace {

TEST(QtMessageFilter, DropsOnlyTheKnownNoise) {
    struct Case {
        QtMsgType type;
        const char* category;
        const char* message;
        bool noise;
    };
    const Case cases[] = {
        {QtWarningMsg, "qt.qpa.xcb", "Unhandled client message:  \"_GTK_SHOW_WINDOW_MENU\"", true},
        {QtWarningMsg, "qt.qpa.xcb", "Unhandled client message: \"_NET_WM_PING\"", true},
        {QtWarningMsg, "qt.qpa.xcb", "QXcbConnection: XCB error: 3 (BadWindow)", false},
        {QtWarningMsg, "default", "Unhandled client message: \"X\"", false},
        {QtWarningMsg, "qt.qpa.xcbx", "Unhandled client message: \"X\"", false},
        {QtWarningMsg, "qt.qpa.xcb", "Could not connect to display", false},
        {QtCriticalMsg, "qt.qpa.xcb", "Unhandled client message: \"X\"", false},
        {QtWarningMsg, "qt.qpa.xcb", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isKnownQtNoise(c.type, c.category, c.message), c.noise) << c.category << " " << c.message;
}

std::vector<QString> received;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    received.push_back(message);
}

Q_LOGGING_CATEGORY(xcbCategory, "qt.qpa.xcb")

TEST(QtMessageFilter, KeepsRealWarningsForTheHandlerBefore) {
    test::ensureApplication();
    QtMessageHandler before = qInstallMessageHandler(recordMessage);
    installQtMessageFilter();
    qCWarning(xcbCategory) << "Unhandled client message: "
                           << "_NET_WM_PING";
    qCWarning(xcbCategory, "QXcbConnection: XCB error: 3 (BadWindow)");
    qWarning("a real warning");
    qInstallMessageHandler(before);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], QStringLiteral("QXcbConnection: XCB error: 3 (BadWindow)"));
    EXPECT_EQ(received[1], QStringLiteral("a real warning"));
}

}  // namespace
}  // namespace zandle
