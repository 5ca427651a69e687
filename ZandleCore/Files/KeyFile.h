#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZandleCore/Runtime/Vocabulary.h"

typedef struct _GKeyFile GKeyFile;

namespace zandle {

// A key file as GLib reads it (desktop entries, the settings files of GLib programs): "[group]"
// lines, "key=value" lines, "#" comments. A group that appears twice is one group; a key that
// appears twice in it keeps its last value. Translations (Name[de]) are keys of their own.
class KeyFile {
public:
    // Nothing when GLib cannot read the text as a key file (a line that is no group, key or
    // comment; a key before the first group; a group name holding "[" or "]").
    static std::optional<KeyFile> fromText(std::string_view text);
    static std::optional<KeyFile> fromFile(const Path& path);

    // The group names in the order they first appear.
    std::vector<std::string> groups() const;
    // The value as written after "=" and any blanks, its escapes not read; nothing when missing.
    std::optional<std::string> rawValue(const std::string& group, const std::string& key) const;
    // The value with its escapes read (\s \n \t \r \\; others kept as written); nothing when
    // missing or not UTF-8.
    std::optional<std::string> string(const std::string& group, const std::string& key) const;
    // "true" or "1", "false" or "0"; nothing when missing or anything else.
    std::optional<bool> boolean(const std::string& group, const std::string& key) const;

private:
    struct Free {
        void operator()(GKeyFile* file) const;
    };
    explicit KeyFile(std::unique_ptr<GKeyFile, Free> file) : file_(std::move(file)) {}
    std::unique_ptr<GKeyFile, Free> file_;
};

}  // namespace zandle
