// zandle-doc: checks and normalises a fences.json with the same reader and writer as the store.
//   zandle-doc check FILE    exit 0 when the document reads; otherwise one "Zandle: " line, exit 1
//   zandle-doc format FILE   print the document as the store would write it
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/Diagnostics.h"

namespace {

int usage() {
    std::fputs("usage: zandle-doc check FILE\n       zandle-doc format FILE\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string command = argv[1];
    if (command != "check" && command != "format") return usage();

    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        zandle::diagnose(std::string("cannot read ") + argv[2]);
        return 1;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const auto result = zandle::decodeDocument(buffer.str());
    if (!result.document) {
        zandle::diagnose(std::string(argv[2]) + ": " + result.error.describe());
        return 1;
    }
    if (command == "check") return 0;
    const auto text = zandle::encodeDocument(*result.document);
    if (!text) {
        zandle::diagnose(std::string(argv[2]) + ": the document holds a number that cannot be written");
        return 1;
    }
    std::cout << *text;
    return std::cout ? 0 : 1;
}
