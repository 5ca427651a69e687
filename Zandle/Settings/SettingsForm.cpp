#include "Zandle/Settings/SettingsForm.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zandle::SettingsForm {
namespace {

// Scrolling through the settings never moves a slider that passes under the pointer: the wheel
// reaches a slider only once the user has put the keyboard on it.
class FormSlider : public QSlider {
public:
    explicit FormSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus())
            QSlider::wheelEvent(event);
        else
            event->ignore();
    }
};

}  // namespace

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

void setPixelSize(QWidget* widget, int pixelSize, QFont::Weight weight) {
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    widget->setFont(font);
}

void dim(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
}

QLabel* label(const QString& text, QWidget* parent, int pixelSize) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (pixelSize > 0) sized(l, pixelSize);
    return l;
}

QLabel* smallNote(const QString& text, QWidget* parent) {
    QLabel* l = secondary(label(text, parent, 10));
    l->setWordWrap(true);
    return l;
}

QLabel* valueLabel(int width, int pixelSize, QWidget* parent) {
    auto* l = new QLabel(parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    l->setFont(font);
    l->setFixedWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return secondary(l);
}

QSlider* slider(int minimum, int maximum, QWidget* parent) {
    auto* s = new FormSlider(parent);
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    s->setPageStep(1);
    s->setTracking(true);  // every position while dragging, not only the last
    return s;
}

QHBoxLayout* row(QWidget* parent) {
    auto* r = new QHBoxLayout(parent);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(8);
    return r;
}

QVBoxLayout* sectionColumn(QGroupBox* section) {
    auto* column = new QVBoxLayout(section);
    column->setSpacing(8);
    return column;
}

void setChecked(QCheckBox* box, bool checked) {
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

void setSliderValue(QSlider* slider, int value) {
    if (slider->isSliderDown()) return;  // the pointer owns it while it is dragged
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

}  // namespace zandle::SettingsForm
