#include "Zandle/QtMessageFilter.h"

#include <QString>
#include <cstdio>

namespace zandle {
namespace {

struct KnownNoise {
    std::string_view category;
    std::string_view messageStart;
};

// Window managers and pagers send client messages to every window they manage; the xcb platform
// logs each one it does not handle.
constexpr KnownNoise knownNoise[] = {
    {"qt.qpa.xcb", "Unhandled client message"},
};

QtMessageHandler previousHandler = nullptr;

void filterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::string_view category = context.category ? context.category : "";
    if (isKnownQtNoise(type, category, message.toStdString())) return;
    if (previousHandler) {
        previousHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

bool isKnownQtNoise(QtMsgType type, std::string_view category, std::string_view message) {
    if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg) return false;
    for (const KnownNoise& noise : knownNoise)
        if (category == noise.category && message.starts_with(noise.messageStart)) return true;
    return false;
}

void installQtMessageFilter() {
    QtMessageHandler previous = qInstallMessageHandler(filterMessage);
    if (previous != filterMessage) previousHandler = previous;
}

}  // namespace zandle
