/*
 * Wraps a GLib GKeyFile in a unique_ptr with its own deleter: fromText and fromFile load it
 * keeping every translation, and each getter copies GLib's allocated result into std::string or
 * std::vector before freeing it. GLib's error details are dropped, so a missing group or key, or a
 * value that cannot be read, comes back as an empty optional.
 */
#include "ZandleCore/Files/KeyFile.h"

#include <glib.h>

namespace zandle {
namespace {

// The deleter for the single strings GLib allocates, so each returned gchar* is freed with g_free
// once it has been copied.
struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};

}  // namespace

void KeyFile::Free::operator()(GKeyFile* file) const {
    g_key_file_free(file);
}

std::optional<KeyFile> KeyFile::fromText(std::string_view text) {
    std::unique_ptr<GKeyFile, Free> file(g_key_file_new());
    // Every translation is kept: GLib would otherwise drop those of locales it finds uninteresting.
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_KEEP_TRANSLATIONS,
                                   nullptr))
        return std::nullopt;
    return KeyFile(std::move(file));
}

std::optional<KeyFile> KeyFile::fromFile(const Path& path) {
    std::unique_ptr<GKeyFile, Free> file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
        return std::nullopt;
    return KeyFile(std::move(file));
}

std::vector<std::string> KeyFile::groups() const {
    gsize count = 0;
    // g_key_file_get_groups returns a NULL-terminated array; count gives its length, and
    // g_strfreev frees the strings and the array together.
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> names(g_key_file_get_groups(file_.get(), &count),
                                                               g_strfreev);
    return std::vector<std::string>(names.get(), names.get() + count);
}

std::optional<std::string> KeyFile::rawValue(const std::string& group, const std::string& key) const {
    const std::unique_ptr<gchar, GFree> value(
        g_key_file_get_value(file_.get(), group.c_str(), key.c_str(), nullptr));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

std::optional<std::string> KeyFile::string(const std::string& group, const std::string& key) const {
    // A value with an unknown escape still comes back, the escape kept as written.
    const std::unique_ptr<gchar, GFree> value(
        g_key_file_get_string(file_.get(), group.c_str(), key.c_str(), nullptr));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

std::optional<bool> KeyFile::boolean(const std::string& group, const std::string& key) const {
    // Failure shows only in the error, not in the return value: a missing key or unreadable value
    // also returns FALSE.
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(file_.get(), group.c_str(), key.c_str(), &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

}  // namespace zandle
