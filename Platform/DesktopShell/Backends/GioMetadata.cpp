/*
 * Thin wrappers over GIO and std::filesystem for the desktop backends. readGioAttribute asks GIO
 * for one attribute of one file, with every GObject, string and error owned by a unique_ptr.
 * desktopEntries lists the desktop folder, non-recursively, in directory order.
 */
#include "Platform/DesktopShell/Backends/GioMetadata.h"

#include <gio/gio.h>

#include <memory>
#include <system_error>
#include <vector>

namespace zandle {

namespace {

struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TextRelease {
    void operator()(char* text) const { g_free(text); }
};
struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

std::optional<std::string> readGioAttribute(const Path& path, const std::string& attribute) {
    const std::unique_ptr<GFile, ObjectRelease> file(g_file_new_for_path(path.c_str()));
    GError* rawError = nullptr;
    const std::unique_ptr<GFileInfo, ObjectRelease> info(
        g_file_query_info(file.get(), attribute.c_str(), G_FILE_QUERY_INFO_NONE, nullptr, &rawError));
    // The error is owned even when it is not examined, so it is freed on every return.
    const std::unique_ptr<GError, ErrorRelease> error(rawError);
    // A successful query may still lack the attribute, for example when no icon position was ever
    // stored. That case gives nothing instead of an empty string.
    if (!info || !g_file_info_has_attribute(info.get(), attribute.c_str())) return std::nullopt;
    const std::unique_ptr<char, TextRelease> text(
        g_file_info_get_attribute_as_string(info.get(), attribute.c_str()));
    if (!text) return std::nullopt;
    return std::string(text.get());
}

std::vector<Path> desktopEntries(const Path& desktopFolder) {
    std::vector<Path> entries;
    std::error_code error;
    // Any iteration error, including a missing folder, stops the listing and returns the entries
    // found so far.
    for (std::filesystem::directory_iterator it(desktopFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The emptiness check comes before front(). Names beginning with "." are left out to match
        // what the desktop shows.
        if (!name.empty() && name.front() != '.') entries.push_back(it->path());
    }
    return entries;
}

}  // namespace zandle
