#include "Zandle/FontSetup.h"

#include <fontconfig/fontconfig.h>

namespace zandle {

FontSetup::FontSetup() : reader_([] { FcInit(); }) {}

FontSetup::~FontSetup() {
    wait();
}

void FontSetup::wait() {
    if (reader_.joinable()) reader_.join();
}

}  // namespace zandle
