#include "ZandleCore/Files/FileError.h"

#include <cstring>

namespace zandle {

FileError FileError::posix(int error, std::string context) {
    std::string description = std::strerror(error);
    if (!context.empty()) description = context + ": " + description;
    return {"posix", error, description};
}

}  // namespace zandle
