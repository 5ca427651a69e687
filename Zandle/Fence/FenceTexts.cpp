/*
 * Produces the user-facing texts for renaming and deleting a fence. committedTitle trims
 * horizontal whitespace, drawn from a fixed table of UTF-8 sequences, from both ends of a draft
 * title. deleteAlertText asks the translator for the delete question, choosing singular or plural
 * wording from the file count.
 */
#include "Zandle/Fence/FenceTexts.h"

#include <array>
#include <string_view>

#include <QCoreApplication>

namespace zandle {
namespace {

// The delete question's words, in the language the application speaks.
class DeleteFenceQuestion {
    // Gives the class a tr() that translates in the "DeleteFenceQuestion" context.
    Q_DECLARE_TR_FUNCTIONS(DeleteFenceQuestion)

public:
    // Exactly one file takes the singular sentence; 0 or 3 take the plural one, for example "This
    // fence holds 3 files. …".
    static DeleteAlertText text(const std::string& title, std::size_t managedCount) {
        const QString count = QString::number(managedCount);
        return {tr("Delete “%1”?").arg(QString::fromStdString(title)).toStdString(),
                (managedCount == 1 ? tr("This fence holds 1 file. What should happen to it?")
                                   : tr("This fence holds %1 files. What should happen to them?").arg(count))
                    .toStdString()};
    }
};

// UTF-8 forms of the horizontal whitespace set: tab and the space separators (category Zs).
constexpr std::array<std::string_view, 18> spaces{"\t",           " ",
                                                  "\xC2\xA0",     "\xE1\x9A\x80",
                                                  "\xE2\x80\x80", "\xE2\x80\x81",
                                                  "\xE2\x80\x82", "\xE2\x80\x83",
                                                  "\xE2\x80\x84", "\xE2\x80\x85",
                                                  "\xE2\x80\x86", "\xE2\x80\x87",
                                                  "\xE2\x80\x88", "\xE2\x80\x89",
                                                  "\xE2\x80\x8A", "\xE2\x80\xAF",
                                                  "\xE2\x81\x9F", "\xE3\x80\x80"};

// Returns the byte length of the first table entry found at the front of `text`, or 0 when none
// matches, which is what ends the trimming loop.
std::size_t spaceAtFront(std::string_view text) {
    for (auto s : spaces)
        if (text.starts_with(s)) return s.size();
    return 0;
}

std::size_t spaceAtBack(std::string_view text) {
    for (auto s : spaces)
        if (text.ends_with(s)) return s.size();
    return 0;
}

}  // namespace

// Strips one whitespace sequence per pass until none is left, so " \tNotes  " becomes "Notes".
std::optional<std::string> committedTitle(const std::string& draft) {
    std::string_view text = draft;
    while (std::size_t n = spaceAtFront(text)) text.remove_prefix(n);
    while (std::size_t n = spaceAtBack(text)) text.remove_suffix(n);
    // A draft made only of spaces gives no title.
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

DeleteAlertText deleteAlertText(const std::string& title, std::size_t managedCount) {
    return DeleteFenceQuestion::text(title, managedCount);
}

}  // namespace zandle
