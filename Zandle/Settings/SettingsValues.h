#pragma once

#include <string>

namespace zandle {

// The texts and slider positions of the settings window, apart from any widget.
namespace SettingsValues {

// 64 → "64 px": the icon size cut to a whole number.
std::string iconSizeText(double size);
// 0.555 → "55%": the opacity in percent, cut (not rounded) to a whole number.
std::string opacityText(double opacity);
// 18 → "18 px": the corner radius cut to a whole number.
std::string cornerRadiusText(double radius);

// A slider over a range in fixed steps works on the step's index, so that no position between
// two steps can be reached.
struct SteppedRange {
    double minimum;
    double maximum;
    double step;

    int lastIndex() const;
    double valueAt(int index) const;
    int indexOf(double value) const;  // the nearest step, clamped to the range
};

inline constexpr SteppedRange iconSizeRange{44, 96, 4};
inline constexpr SteppedRange cornerRadiusRange{4, 40, 2};

// The continuous opacity slider works in thousandths.
inline constexpr int opacitySliderMinimum = 200;
inline constexpr int opacitySliderMaximum = 1000;
double opacityAt(int sliderValue);
int opacitySliderValue(double opacity);

}  // namespace SettingsValues
}  // namespace zandle
