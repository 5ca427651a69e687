#include "Zandle/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>
#include <memory>

#include "ZandleCore/Runtime/Diagnostics.h"

namespace zandle {
namespace {

// Installs the translation `name` from `folder`, owned by the application from then on.
bool install(QCoreApplication& app, const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder)) return false;
    translator->setParent(&app);  // lives as long as the application
    return QCoreApplication::installTranslator(translator.release());
}

}  // namespace

UiLanguage uiLanguageFor(const QStringList& uiLanguages) {
    // What ends the language subtag: "zh" of "zh-Hans-CN" or "zh_TW.UTF-8".
    static const QRegularExpression languageEnd(QStringLiteral("[-_.@]"));
    for (const QString& name : uiLanguages) {
        const QString language = name.section(languageEnd, 0, 0).toLower();
        if (language == u"zh") return UiLanguage::chinese;
        // The C locale's texts are the English sources.
        if (language == u"en" || language == u"c" || language == u"posix") return UiLanguage::english;
        // Any other language Zandle does not speak: the next one may be.
    }
    return UiLanguage::english;
}

bool installTranslations(QCoreApplication& app, UiLanguage language) {
    if (language == UiLanguage::english) return true;
    // Compiled into the program: missing only from a broken build.
    if (!install(app, QStringLiteral("zandle_zh_CN"), QStringLiteral(":/i18n")))
        diagnose("the Chinese texts are missing from this build");
    return install(app, QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool installQtTranslations(QCoreApplication& app) {
    return installTranslations(app, uiLanguageFor(QLocale::system().uiLanguages()));
}

}  // namespace zandle
