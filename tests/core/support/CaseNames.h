#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace zandle::test {

// A parameterized case's description as a test name: "replaced by an editor's save" becomes
// "ReplacedByAnEditorsSave". Test names may hold only letters, digits and underscores.
inline std::string caseName(std::string_view description) {
    std::string name;
    bool wordStart = true;
    for (const char c : description) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'') continue;  // "editor's" stays one word
        if (!std::isalnum(byte)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P over cases that describe themselves in
// `name`: [](const auto& info) { return caseName(info.param.name); }.
struct NameFromCase {
    template <class Info>
    std::string operator()(const Info& info) const {
        return caseName(info.param.name);
    }
};

}  // namespace zandle::test
