#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zandle {

// The title a rename commits: the draft without leading and trailing spaces and tabs (any
// Unicode space separator, the ideographic space included; line breaks are kept). Absent when
// nothing is left, so the old title stays.
std::optional<std::string> committedTitle(const std::string& draft);

// The texts of the alert shown before deleting a fence that holds stored files.
struct DeleteAlertText {
    std::string message;
    std::string informative;
};
DeleteAlertText deleteAlertText(const std::string& title, std::size_t managedCount);

}  // namespace zandle
