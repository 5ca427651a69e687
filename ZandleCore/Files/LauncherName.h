#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zandle {

// The name a .desktop launcher shows: the [Desktop Entry] group's Name in the message locale
// (LC_ALL, LC_MESSAGES, LANG; looked up as lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER,
// lang, then the plain Name), the first that has a value. `size` is the file's size when it was
// looked at; at most its first MiB is read, without blocking (a FIFO under a launcher's name is
// never waited on). Nothing when the file cannot be read or read as a key file, or names nothing.
std::optional<std::string> launcherName(const char* path, std::size_t size);

}  // namespace zandle
