#include "Platform/DesktopShell/DesktopShell.h"

#include <algorithm>
#include <cctype>

namespace zandle {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool namesMatch(const std::vector<std::string>& names, const std::string& instance,
                const std::string& className) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return (!instance.empty() && equalsIgnoringCase(name, instance)) ||
               (!className.empty() && equalsIgnoringCase(name, className));
    });
}

}  // namespace

bool isDesktopWindow(const DesktopWindowIdentity& identity, const WindowClassFacts& window) {
    return window.isDesktopType && namesMatch(identity.windowClasses, window.instance, window.className);
}

bool isDesktopFileManager(const DesktopWindowIdentity& identity, const std::string& instance,
                          const std::string& className) {
    return namesMatch(identity.applicationIds, instance, className);
}

std::string DesktopShell::fileManagerName() const {
    const std::string backend = backendName();
    if (backend == "caja") return "Caja";
    if (backend == "nemo") return "Nemo";
    if (backend == "pcmanfm" || backend == "xfdesktop") return backend;
    return {};
}

}  // namespace zandle
