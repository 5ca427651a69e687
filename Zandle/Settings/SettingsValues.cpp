#include "Zandle/Settings/SettingsValues.h"

#include <algorithm>
#include <cmath>

namespace zandle::SettingsValues {
namespace {

// A value such as 0.29 × 100 lands just under 29 in binary floating point; the small allowance
// keeps the cut from showing one less than the value the user set.
long long cut(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<long long>(std::floor(value + 1e-9));
}

}  // namespace

std::string iconSizeText(double size) {
    return std::to_string(cut(size)) + " px";
}

std::string opacityText(double opacity) {
    return std::to_string(cut(opacity * 100)) + "%";
}

std::string cornerRadiusText(double radius) {
    return std::to_string(cut(radius)) + " px";
}

int SteppedRange::lastIndex() const {
    return static_cast<int>(std::lround((maximum - minimum) / step));
}

double SteppedRange::valueAt(int index) const {
    return minimum + step * std::clamp(index, 0, lastIndex());
}

int SteppedRange::indexOf(double value) const {
    if (!std::isfinite(value)) return 0;
    return std::clamp(static_cast<int>(std::lround((value - minimum) / step)), 0, lastIndex());
}

double opacityAt(int sliderValue) {
    return std::clamp(sliderValue, opacitySliderMinimum, opacitySliderMaximum) / 1000.0;
}

int opacitySliderValue(double opacity) {
    if (!std::isfinite(opacity)) return opacitySliderMaximum;
    return std::clamp(static_cast<int>(std::lround(opacity * 1000)), opacitySliderMinimum,
                      opacitySliderMaximum);
}

}  // namespace zandle::SettingsValues
