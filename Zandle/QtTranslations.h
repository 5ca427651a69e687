#pragma once

#include <QStringList>

class QCoreApplication;

namespace zandle {

// The languages Zandle's texts come in. The sources are English; Chinese is the one translation.
enum class UiLanguage { english, chinese };

// The language for the locale's user-interface languages, most wanted first, as
// QLocale::uiLanguages() lists them ("zh-Hans-CN", "fr", "C"…): the first one Zandle speaks
// decides, Chinese of any script or region included; English when none is.
UiLanguage uiLanguageFor(const QStringList& uiLanguages);

// Zandle's texts, and Qt's own (standard buttons, file dialogs), in `language`; English needs
// neither. Returns whether Qt's own translation was found.
bool installTranslations(QCoreApplication& app, UiLanguage language);

// The same for the language the locale names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
bool installQtTranslations(QCoreApplication& app);

}  // namespace zandle
