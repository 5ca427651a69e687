/*
 * Prefixes the message with "Zandle: ", ends it with a newline and writes it to standard error,
 * looping over partial writes and giving up silently on an error.
 */
#include "ZandleCore/Runtime/Diagnostics.h"

#include <unistd.h>

#include <string>

namespace zandle {

void diagnose(std::string_view message) {
    std::string line = "Zandle: ";
    line.append(message);
    line.push_back('\n');
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace zandle
