#pragma once

class QCoreApplication;

namespace zandle {

// Qt's own texts (standard buttons, file dialogs) in Simplified Chinese, matching Zandle's own.
// Returns whether the translations were found.
bool installQtTranslations(QCoreApplication& app);

}  // namespace zandle
