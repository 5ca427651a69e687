#pragma once

#include <QIcon>
#include <filesystem>

#include "Zandle/Widgets/Symbol.h"

namespace zandle {

// The icon of `symbol`: for the title bar's buttons the icon theme's matching icon where it has
// one, else a drawn one in `colour`. The same request always returns the same shared icon: each
// symbol is made once per colour and size.
QIcon symbolIcon(Symbol symbol, const QColor& colour, int pixelSize);

// Keeps whether the icon theme has the chrome's icons in `file` across launches (see
// ThemeIconAnswers); without this call the theme is asked in every run.
void rememberThemeIconAnswersIn(const std::filesystem::path& file);

}  // namespace zandle
