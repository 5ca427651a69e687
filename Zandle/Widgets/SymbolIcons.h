#pragma once

#include <QIcon>
#include <filesystem>

namespace zandle {

// An icon for one of the symbol names the fence views use ("chevron.up", "chevron.down",
// "ellipsis"; "doc", "folder", "tray.and.arrow.down", "folder.badge.questionmark"): the icon
// theme's matching icon where it has one for the chrome, else a drawn one in `colour`. The same
// request always returns the same shared icon: each symbol is made once per colour and size.
QIcon symbolIcon(const char* symbolName, const QColor& colour, int pixelSize);

// Keeps whether the icon theme has the chrome's icons in `file` across launches (see
// ThemeIconAnswers); without this call the theme is asked in every run.
void rememberThemeIconAnswersIn(const std::filesystem::path& file);

}  // namespace zandle
