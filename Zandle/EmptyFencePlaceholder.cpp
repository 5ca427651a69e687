#include "Zandle/EmptyFencePlaceholder.h"

namespace zandle {

EmptyFencePlaceholder emptyFencePlaceholder(bool isPortal) {
    if (isPortal) return {"folder.badge.questionmark", "文件夹为空"};
    return {"tray.and.arrow.down", "把文件拖到这里"};
}

}  // namespace zandle
