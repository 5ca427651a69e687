#pragma once

#include <string>

#include <QFont>
#include <QString>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace zandle {

// The pieces the sections of the settings window are made of, so that texts, rows and sliders
// look and behave the same in every section.
namespace SettingsForm {

QString qs(const std::string& text);

// The widget's own font at `pixelSize` and `weight`.
void setPixelSize(QWidget* widget, int pixelSize, QFont::Weight weight = QFont::Normal);
// The dimmed foreground of secondary texts.
void dim(QWidget* widget);

template <typename W>
W* sized(W* widget, int pixelSize, QFont::Weight weight = QFont::Normal) {
    setPixelSize(widget, pixelSize, weight);
    return widget;
}

template <typename W>
W* secondary(W* widget) {
    dim(widget);
    return widget;
}

// Plain text only: titles and names come from the document. No size given keeps the default.
QLabel* label(const QString& text, QWidget* parent, int pixelSize = 0);
// A small dimmed explanation under a section's controls, wrapped.
QLabel* smallNote(const QString& text, QWidget* parent);
// A value beside its slider: digits of equal width, right-aligned in a fixed frame.
QLabel* valueLabel(int width, int pixelSize, QWidget* parent);
// A horizontal slider that reports every position while dragged and leaves the wheel to the
// scrolling window unless the keyboard is on it.
QSlider* slider(int minimum, int maximum, QWidget* parent);

// A row of controls without margins; with a parent, the parent's layout.
QHBoxLayout* row(QWidget* parent = nullptr);
// The column inside a section's frame.
QVBoxLayout* sectionColumn(QGroupBox* section);

// Controls show a stored value without sending it back as a change.
void setChecked(QCheckBox* box, bool checked);
void setSliderValue(QSlider* slider, int value);

}  // namespace SettingsForm
}  // namespace zandle
