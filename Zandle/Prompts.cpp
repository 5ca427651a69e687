/*
 * Shows the folder chooser and the delete question as modal Qt dialogs, each raised and activated
 * before it runs. folderChooserStart picks where the chooser opens: the current folder if it is an
 * absolute, existing folder, otherwise the desktop folder under the same test, otherwise the home
 * folder.
 */
#include "Zandle/Prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace zandle {

Path folderChooserStart(const std::optional<Path>& currentFolder, const std::optional<Path>& desktop,
                        const Path& home, const std::function<bool(const Path&)>& isFolder) {
    // A relative path would be taken from wherever the program happened to start.
    for (const std::optional<Path>& candidate : {currentFolder, desktop})
        if (candidate && candidate->is_absolute() && isFolder(*candidate)) return *candidate;
    // Example: with a relative current folder such as "docs", that candidate is skipped and an
    // absolute, existing desktop folder is used. If neither candidate passes, home is returned
    // without any check.
    return home;
}

namespace {

// The questions' words, in the language the application speaks.
class Prompt {
    // Gives the class tr() with the "Prompts" translation context for the button labels.
    Q_DECLARE_TR_FUNCTIONS(Prompts)
};

std::optional<Path> desktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt returns an empty string when it knows no desktop location; that gives no candidate.
    if (desktop.isEmpty()) return std::nullopt;
    return Path(desktop.toStdString());
}

bool isFolder(const Path& path) {
    std::error_code error;
    // With the error_code overload, a missing or unreadable path counts as no folder instead of
    // throwing.
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::optional<Path> QtPrompts::chooseFolder(const std::string& prompt, const std::string& message,
                                            const std::optional<Path>& currentFolder) {
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    dialog.setWindowTitle(QString::fromStdString(message));
    const Path start =
        folderChooserStart(currentFolder, desktopFolder(), QDir::homePath().toStdString(), isFolder);
    dialog.setDirectory(QString::fromStdString(start.string()));
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no selection, or an empty one, is treated as cancelled.
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return Path(chosen.front().toStdString());
}

Prompts::DeleteChoice QtPrompts::askDelete(const std::string& message, const std::string& informative) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    QPushButton* toDesktop = box.addButton(Prompt::tr("Move Files to Desktop"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(Prompt::tr("Leave Files in Place"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(Prompt::tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(toDesktop);
    // Escape presses Cancel. Any outcome other than the two file buttons falls through to cancel
    // below.
    box.setEscapeButton(cancel);
    box.raise();
    box.activateWindow();
    box.exec();
    if (box.clickedButton() == toDesktop) return DeleteChoice::moveFilesToDesktop;
    if (box.clickedButton() == keep) return DeleteChoice::keepFiles;
    return DeleteChoice::cancel;
}

}  // namespace zandle
