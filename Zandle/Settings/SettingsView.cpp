/*
 * Builds the whole settings window content in one widget and keeps it in step with the fence
 * store. The constructor stacks fixed sections top to bottom, then calls refresh, which also runs
 * on every store change through the subscription. Refresh writes stored values into the controls
 * with their signals blocked. It rebuilds the per-fence blocks and the snapshot rows only when
 * their keys change, then redoes the tab order. Controls write back only through store operations;
 * the login switch goes through the autostart service first, and the desktop-icon switch is reread
 * from the system whenever the view is shown.
 */
#include "Zandle/Settings/SettingsView.h"

#include <algorithm>

#include <QCheckBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "Platform/Autostart/Autostart.h"
#include "Platform/FileActions/FileActions.h"
#include "Zandle/Widgets/ElidedLabel.h"
#include "Zandle/Settings/SettingsValues.h"
#include "ZandleCore/Desktop/DesktopIcons.h"
#include "ZandleCore/Store/FenceStore.h"

namespace zandle {

// The widgets of one fence block that refresh writes values into, found again by the fence's id.
// They belong to the current fence-blocks widget and die with it, so the vector is refilled on
// every rebuild.
struct SettingsView::FenceControls {
    Uuid id;
    QSlider* opacity;
    QLabel* opacityText;
    QSlider* cornerRadius;
    QLabel* cornerRadiusText;
    QCheckBox* clearGlass;
};

namespace {

// The view's fixed width in pixels, set once in the constructor.
constexpr int contentWidth = 520;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Copies the widget's font and changes only its size and weight, so the family stays. Leaving out
// the weight resets it to Normal.
template <typename W>
W* sized(W* widget, int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    widget->setFont(font);
    return widget;
}

// The dimmed foreground of secondary texts.
template <typename W>
W* secondary(W* widget) {
    // Only the WindowText role changes, which labels and check boxes draw with; it takes the
    // palette's placeholder colour so the dimming follows the theme.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
    return widget;
}

// Plain text, so a fence title or snapshot name containing markup shows as typed. A size of 0 or
// less keeps the inherited font.
QLabel* label(const QString& text, QWidget* parent, int pixelSize = 0) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (pixelSize > 0) sized(l, pixelSize);
    return l;
}

// Ten-pixel dimmed text that wraps inside the section's width instead of widening the fixed-width
// view.
QLabel* smallNote(const QString& text, QWidget* parent) {
    QLabel* l = secondary(label(text, parent, 10));
    l->setWordWrap(true);
    return l;
}

// A value beside its slider: digits of equal width, right-aligned in a fixed frame.
QLabel* valueLabel(int width, int pixelSize, QWidget* parent) {
    auto* l = new QLabel(parent);
    // A fixed-pitch system font gives every digit the same width, so a right-aligned value does
    // not shift sideways as it changes while dragging.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    l->setFont(font);
    l->setFixedWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return secondary(l);
}

// A slider that leaves the wheel to the scrolling window unless the user has put the keyboard on
// it: scrolling through the settings never moves a slider that passes under the pointer.
class FormSlider : public QSlider {
public:
    explicit FormSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
        // StrongFocus lets a click or Tab give the slider focus but not the wheel, so the wheel
        // test below only passes after a deliberate choice.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        // An ignored wheel event goes on to the parent, which lets the surrounding scrolling
        // window take it.
        if (hasFocus())
            QSlider::wheelEvent(event);
        else
            event->ignore();
    }
};

QSlider* slider(int minimum, int maximum, QWidget* parent) {
    auto* s = new FormSlider(parent);
    s->setRange(minimum, maximum);
    // The stepped sliders run over step indices, so one key press or page step moves exactly one
    // step.
    s->setSingleStep(1);
    s->setPageStep(1);
    s->setTracking(true);  // every position while dragging, not only the last
    return s;
}

// Given a parent, the new layout becomes that parent's layout; without one, the caller must add it
// to another layout.
QHBoxLayout* row(QWidget* parent = nullptr) {
    auto* r = new QHBoxLayout(parent);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(8);
    return r;
}

// The box owns a QVBoxLayout from the start; the build methods fetch it back through box->layout()
// and cast it to that type.
QGroupBox* section(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);
    return box;
}

void setChecked(QCheckBox* box, bool checked) {
    // Without the blocker, toggled would fire and refresh would write the stored value straight
    // back to the store, which would announce another change.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

void setSliderValue(QSlider* s, int value) {
    // When a drag is in progress, only the value text beside the slider is updated by refresh.
    if (s->isSliderDown()) return;  // the pointer owns it while it is dragged
    const QSignalBlocker quiet(s);
    s->setValue(value);
}

// The 2 × 2 grid mark of the header.
class GridMark : public QWidget {
public:
    // Paints the same 2 × 2 outline mark as the separate header widget, at the same size and pen.
    explicit GridMark(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::PlaceholderText), 2.2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal cell = 10.5;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                painter.drawRoundedRect(QRectF(2.5 + c * (cell + 2), 2.5 + r * (cell + 2), cell, cell), 2.5,
                                        2.5);
    }
};

// One row of the shortcut section: the action shown at the left and the keys shown in a badge at
// the right, both UTF-8 text.
struct Shortcut {
    const char* action;
    const char* keys;
};

// Shown in this order in the shortcut section.
constexpr Shortcut shortcuts[] = {
    {"清爽桌面（围栏+图标全隐）", "⌃⌥F"},
    {"框选新建围栏", "⌃⌥N"},
    {"仅显隐围栏", "菜单栏 → 隐藏所有围栏"},
};

// The badge's fill is its own text colour at alpha 26 of 255, about a tenth, so it tints with the
// theme. The label helper only sets the size, so sized is needed again for the Medium weight.
QLabel* keyBadge(const QString& text, QWidget* parent) {
    QLabel* badge = sized(label(text, parent, 11), 11, QFont::Medium);
    const QColor fill = badge->palette().color(QPalette::WindowText);
    badge->setStyleSheet(
        QStringLiteral("QLabel { padding: 3px 8px; border-radius: 5px; background: rgba(%1, %2, %3, 26); }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue()));
    return badge;
}

}  // namespace

// The store is shared with the view; the three services are held by reference and must outlive the
// view.
SettingsView::SettingsView(std::shared_ptr<FenceStore> store, DesktopIcons& desktopIcons,
                           Autostart& autostart, FileActions& fileActions, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      desktopIcons_(desktopIcons),
      autostart_(autostart),
      fileActions_(fileActions) {
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header and the form both use 20-pixel side margins, so the name lines up with the
    // section frames.
    column->addWidget(buildHeader());

    auto* form = new QWidget(this);
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(20, 0, 20, 20);
    sections->setSpacing(14);
    sections->addWidget(buildGeneralSection());
    sections->addWidget(buildDesktopSection());
    sections->addWidget(buildAppearanceSection());
    sections->addWidget(buildShortcutSection());
    sections->addWidget(buildSnapshotSection());
    sections->addWidget(buildDataSection());
    column->addWidget(form);
    column->addStretch(1);

    // The switch shows the system's status, not the last stored choice.
    setChecked(launchAtLogin_, autostart_.isEnabled());
    // The first refresh builds the fence blocks and snapshot rows, because their pointers are
    // still null here.
    refresh();
    // The lambda captures this; the subscription is kept in a member of the view.
    storeChanges_ = store_->observeChanges([this] { refresh(); });
}

SettingsView::~SettingsView() = default;

// The switch is created in the constructor, so it exists once the view does.
void SettingsView::focusFirstControl() {
    launchAtLogin_->setFocus();
}

// A session without a locale (C/POSIX) would get month names and seconds: it gets an ISO date.
QString SettingsView::snapshotDateText(const QDateTime& date, const QLocale& locale) {
    // Any other locale gets its own short date and time format.
    if (locale.language() == QLocale::C) return date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return locale.toString(date, QLocale::ShortFormat);
}

QWidget* SettingsView::buildHeader() {
    auto* header = new QWidget(this);
    QHBoxLayout* r = row(header);
    r->setContentsMargins(20, 18, 20, 14);
    r->setSpacing(10);
    r->addWidget(new GridMark(header), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(sized(label(QStringLiteral("Zandle"), header), 16, QFont::Bold));
    names->addWidget(secondary(label(QStringLiteral("桌面围栏 · Liquid Glass"), header, 11)));
    r->addLayout(names);
    r->addStretch(1);
    return header;
}

QWidget* SettingsView::buildGeneralSection() {
    QGroupBox* box = section(QStringLiteral("通用"), this);
    // section always installs a QVBoxLayout, so the cast matches the layout.
    auto* column = static_cast<QVBoxLayout*>(box->layout());

    launchAtLogin_ = new QCheckBox(QStringLiteral("开机自动启动"), box);
    launchAtLogin_->setObjectName(QStringLiteral("launchAtLogin"));
    // The handler may set the box back if the system refuses the change.
    connect(launchAtLogin_, &QCheckBox::toggled, this, [this](bool on) { launchAtLoginSwitched(on); });
    column->addWidget(launchAtLogin_);

    QHBoxLayout* r = row();
    r->addWidget(label(QStringLiteral("全局图标大小"), box));
    // The slider moves over step indices, not pixels. For 44 to 96 in steps of 4 the last index is
    // 13, and index 5 means 44 + 5 × 4 = 64.
    iconSize_ = slider(0, SettingsValues::iconSizeRange.lastIndex(), box);
    iconSize_->setObjectName(QStringLiteral("globalIconSize"));
    // With tracking on, every drag position is written to the store; the store's change then runs
    // refresh, which updates the text beside the slider.
    connect(iconSize_, &QSlider::valueChanged, this, [this](int index) {
        const double size = SettingsValues::iconSizeRange.valueAt(index);
        store_->updateSettings([size](AppSettings& s) { s.globalIconSize = size; });
    });
    r->addWidget(iconSize_, 1);
    // 44 pixels hold the widest text, "96 px", at 13 pixels in the fixed-pitch font.
    iconSizeText_ = valueLabel(44, 13, box);
    iconSizeText_->setObjectName(QStringLiteral("globalIconSizeText"));
    r->addWidget(iconSizeText_);
    column->addLayout(r);
    return box;
}

QWidget* SettingsView::buildDesktopSection() {
    QGroupBox* box = section(QStringLiteral("桌面"), this);
    auto* column = static_cast<QVBoxLayout*>(box->layout());

    desktopIconsHidden_ = new QCheckBox(QStringLiteral("隐藏访达桌面真实图标"), box);
    desktopIconsHidden_->setObjectName(QStringLiteral("desktopIconsHidden"));
    connect(desktopIconsHidden_, &QCheckBox::toggled, this, [this](bool on) { desktopIconsSwitched(on); });
    column->addWidget(desktopIconsHidden_);

    doubleClickToggle_ = new QCheckBox(QStringLiteral("双击空白桌面进入 / 退出清爽桌面"), box);
    doubleClickToggle_->setObjectName(QStringLiteral("doubleClickToggle"));
    // Stored directly; no system call is made for this switch.
    connect(doubleClickToggle_, &QCheckBox::toggled, this,
            [this](bool on) { store_->updateSettings([on](AppSettings& s) { s.doubleClickToggle = on; }); });
    column->addWidget(doubleClickToggle_);

    column->addWidget(
        smallNote(QStringLiteral("清爽桌面 = 围栏和真实图标一起隐藏，只留壁纸。双击显隐需要\"辅助功能\"权限；"
                                 "隐藏真实图标通过 Finder CreateDesktop 实现，退出时自动恢复。"),
                  box));
    return box;
}

QWidget* SettingsView::buildAppearanceSection() {
    QGroupBox* box = section(QStringLiteral("围栏外观"), this);
    // This section only keeps its layout; refresh adds the fence blocks below and swaps them when
    // fences are added, removed or renamed.
    appearanceLayout_ = static_cast<QVBoxLayout*>(box->layout());
    return box;
}

QWidget* SettingsView::buildFenceBlocks() {
    // Built without a parent; adding it to the appearance layout in refresh reparents it.
    auto* blocks = new QWidget;
    auto* column = new QVBoxLayout(blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The old controls belong to the blocks refresh is discarding.
    fenceControls_.clear();
    const auto& fences = store_->document().fences;
    // With no fences, fenceControls_ stays empty and refresh's value loop does nothing.
    if (fences.empty()) {
        QLabel* none = secondary(label(QStringLiteral("还没有围栏"), blocks));
        none->setObjectName(QStringLiteral("noFences"));
        column->addWidget(none);
        return blocks;
    }
    for (const Fence& fence : fences) {
        auto* block = new QWidget(blocks);
        block->setObjectName(QStringLiteral("fence-%1").arg(qs(fence.id.toString())));
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 4, 0, 4);
        lines->setSpacing(6);
        lines->addWidget(sized(label(qs(fence.title), block, 12), 12, QFont::DemiBold));

        // Copied so each lambda keeps its own id after this loop ends and the document changes.
        const Uuid id = fence.id;
        FenceControls controls{id, nullptr, nullptr, nullptr, nullptr, nullptr};

        QHBoxLayout* opacityRow = row();
        // One width for both labels, so that the two sliders line up.
        QLabel* opacityLabel = label(QStringLiteral("不透明度"), block, 11);
        QLabel* radiusLabel = label(QStringLiteral("圆角"), block, 11);
        // The wider of the two labels' natural widths is used for both.
        const int labelWidth = std::max(opacityLabel->sizeHint().width(), radiusLabel->sizeHint().width());
        opacityLabel->setFixedWidth(labelWidth);
        radiusLabel->setFixedWidth(labelWidth);
        opacityRow->addWidget(opacityLabel);
        // Runs from 200 to 1000 in thousandths, so position 550 stores an opacity of 0.55.
        controls.opacity =
            slider(SettingsValues::opacitySliderMinimum, SettingsValues::opacitySliderMaximum, block);
        controls.opacity->setSingleStep(10);  // keys move by 1 %, the pointer by any amount
        controls.opacity->setPageStep(100);
        controls.opacity->setObjectName(QStringLiteral("opacity"));
        connect(controls.opacity, &QSlider::valueChanged, this, [this, id](int value) {
            // Empty optionals leave the corner radius and glass flag as they are, so each control
            // changes only its own field.
            store_->updateAppearance(id, SettingsValues::opacityAt(value), std::nullopt, std::nullopt);
        });
        opacityRow->addWidget(controls.opacity, 1);
        controls.opacityText = valueLabel(36, 10, block);
        controls.opacityText->setObjectName(QStringLiteral("opacityText"));
        opacityRow->addWidget(controls.opacityText);
        lines->addLayout(opacityRow);

        QHBoxLayout* radiusRow = row();
        radiusRow->addWidget(radiusLabel);
        // 4 to 40 in steps of 2 gives 18 as the last index; index 7 means 4 + 7 × 2 = 18 px.
        controls.cornerRadius = slider(0, SettingsValues::cornerRadiusRange.lastIndex(), block);
        controls.cornerRadius->setObjectName(QStringLiteral("cornerRadius"));
        connect(controls.cornerRadius, &QSlider::valueChanged, this, [this, id](int index) {
            store_->updateAppearance(id, std::nullopt, SettingsValues::cornerRadiusRange.valueAt(index),
                                     std::nullopt);
        });
        radiusRow->addWidget(controls.cornerRadius, 1);
        controls.cornerRadiusText = valueLabel(36, 10, block);
        controls.cornerRadiusText->setObjectName(QStringLiteral("cornerRadiusText"));
        radiusRow->addWidget(controls.cornerRadiusText);
        lines->addLayout(radiusRow);

        controls.clearGlass =
            sized(new QCheckBox(QStringLiteral("通透玻璃（更透明的 Liquid Glass）"), block), 11);
        controls.clearGlass->setObjectName(QStringLiteral("clearGlass"));
        connect(controls.clearGlass, &QCheckBox::toggled, this,
                [this, id](bool on) { store_->updateAppearance(id, std::nullopt, std::nullopt, on); });
        lines->addWidget(controls.clearGlass);

        column->addWidget(block);
        // Pushed only after every pointer is filled, so refresh never meets a null control.
        fenceControls_.push_back(controls);
    }
    return blocks;
}

QWidget* SettingsView::buildShortcutSection() {
    QGroupBox* box = section(QStringLiteral("快捷键"), this);
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    // The action text fills the left, and the stretch pushes each badge to the right edge.
    for (const Shortcut& shortcut : shortcuts) {
        QHBoxLayout* r = row();
        r->addWidget(label(QString::fromUtf8(shortcut.action), box));
        r->addStretch(1);
        r->addWidget(keyBadge(QString::fromUtf8(shortcut.keys), box));
        column->addLayout(r);
    }
    column->addWidget(smallNote(QStringLiteral("双击围栏标题栏可将其卷起；拖动标题栏移动围栏。"), box));
    return box;
}

QWidget* SettingsView::buildSnapshotSection() {
    QGroupBox* box = section(QStringLiteral("布局快照"), this);
    // The save row comes first; refresh appends the snapshot rows after it and replaces them when
    // the list changes.
    snapshotLayout_ = static_cast<QVBoxLayout*>(box->layout());
    QHBoxLayout* r = row();
    r->addWidget(secondary(label(QStringLiteral("一键保存/恢复所有围栏的位置与卷起状态"), box, 10)));
    r->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("保存当前布局"), box);
    saveSnapshot_ = save;
    // The result is not needed here: the new snapshot appears through the store's change
    // notification and refresh.
    connect(save, &QPushButton::clicked, this, [this] { (void)store_->saveLayoutSnapshot(); });
    r->addWidget(save);
    snapshotLayout_->addLayout(r);
    return box;
}

QWidget* SettingsView::buildSnapshotRows() {
    // No parent, like the fence blocks; adding it to the snapshot layout in refresh reparents it.
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const LayoutSnapshot& snapshot : store_->document().settings.layoutSnapshots) {
        auto* line = new QWidget(rows);
        line->setObjectName(QStringLiteral("snapshot-%1").arg(qs(snapshot.id.toString())));
        QHBoxLayout* r = row(line);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(sized(label(qs(snapshot.name), line, 12), 12, QFont::Medium));
        // The snapshot's time point as milliseconds since the epoch, the unit
        // QDateTime::fromMSecsSinceEpoch takes.
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(snapshot.date.time_since_epoch()).count();
        QLabel* date = secondary(
            label(snapshotDateText(QDateTime::fromMSecsSinceEpoch(millis), QLocale::system()), line, 10));
        date->setObjectName(QStringLiteral("date"));
        texts->addWidget(date);
        r->addLayout(texts);
        r->addStretch(1);
        const Uuid id = snapshot.id;
        auto* restore = new QPushButton(QStringLiteral("恢复"), line);
        connect(restore, &QPushButton::clicked, this, [this, id] { store_->restoreLayoutSnapshot(id); });
        r->addWidget(restore);
        auto* remove = new QPushButton(QStringLiteral("删除"), line);
        QPalette destructive = remove->palette();
        // Red button text marks the button that deletes a snapshot.
        destructive.setColor(QPalette::ButtonText, QColor(0xd7, 0x26, 0x1e));
        remove->setPalette(destructive);
        // Deleting changes the snapshot keys, so refresh rebuilds the rows while this click is
        // still running; that is why the old rows are only scheduled for deletion.
        connect(remove, &QPushButton::clicked, this, [this, id] { store_->deleteLayoutSnapshot(id); });
        r->addWidget(remove);
        column->addWidget(line);
    }
    return rows;
}

QWidget* SettingsView::buildDataSection() {
    QGroupBox* box = section(QStringLiteral("数据"), this);
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    QHBoxLayout* r = row();
    // With ElideMiddle a long path gives up its middle, so the start and the file name stay
    // visible.
    auto* path = new ElidedLabel(box);
    path->setObjectName(QStringLiteral("documentPath"));
    path->setElideMode(Qt::ElideMiddle);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    path->setFont(mono);
    path->setForegroundRole(QPalette::PlaceholderText);
    path->setText(qs(store_->fileURL().string()));
    r->addWidget(path, 1);
    auto* reveal = new QPushButton(QStringLiteral("在访达中显示"), box);
    reveal_ = reveal;
    // The path is read again at click time, not taken from the label.
    connect(reveal, &QPushButton::clicked, this, [this] { fileActions_.reveal(store_->fileURL()); });
    r->addWidget(reveal);
    column->addLayout(r);
    return box;
}

// Rebuilt rows join the end of the focus chain; Tab follows the window from top to bottom again.
void SettingsView::updateTabOrder() {
    // Top to bottom as the window shows them: the fixed switches and slider, then each fence's
    // three controls.
    std::vector<QWidget*> order{launchAtLogin_, iconSize_, desktopIconsHidden_, doubleClickToggle_};
    for (const FenceControls& c : fenceControls_)
        order.insert(order.end(), {c.opacity, c.cornerRadius, c.clearGlass});
    order.push_back(saveSnapshot_);
    for (QPushButton* button : snapshotRows_->findChildren<QPushButton*>()) order.push_back(button);
    order.push_back(reveal_);
    // Links each widget to the next, so N widgets take N − 1 calls and Tab walks the list in
    // order.
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void SettingsView::refresh() {
    const FenceDocument& document = store_->document();
    const AppSettings& settings = document.settings;
    // indexOf rounds to the nearest step while the text cuts the stored value: a stored 62 gives
    // (62 − 44) / 4 = 4.5, rounded to index 5 (64 px), while the text shows "62 px".
    setSliderValue(iconSize_, SettingsValues::iconSizeRange.indexOf(settings.globalIconSize));
    iconSizeText_->setText(qs(SettingsValues::iconSizeText(settings.globalIconSize)));
    setChecked(doubleClickToggle_, settings.doubleClickToggle);

    std::vector<std::string> fenceKeys;
    // Only the id and the title are baked into a block. A new, removed, reordered or renamed fence
    // rebuilds the blocks; opacity and corner changes only update values below.
    for (const Fence& fence : document.fences) fenceKeys.push_back(fence.id.toString() + "\n" + fence.title);
    bool rebuilt = false;
    // On the first call there are no blocks yet, so they are built whatever the keys are.
    if (!fenceBlocks_ || fenceKeys != fenceKeys_) {
        rebuilt = true;
        // The old rows may be running the click that led here: they go once it has returned.
        if (fenceBlocks_) {
            fenceBlocks_->hide();
            fenceBlocks_->deleteLater();
        }
        fenceBlocks_ = buildFenceBlocks();
        appearanceLayout_->addWidget(fenceBlocks_);
        fenceBlocks_->show();  // at once, not when the layout next runs
        fenceKeys_ = std::move(fenceKeys);
    }
    for (const FenceControls& controls : fenceControls_) {
        // A fence missing from the store leaves its controls as they are.
        const auto fence = store_->fence(controls.id);
        if (!fence) continue;
        // An opacity of 0.555 puts the slider at 555 while the text cuts it to "55%"; a value that
        // is not finite puts the slider at 1000.
        setSliderValue(controls.opacity, SettingsValues::opacitySliderValue(fence->opacity));
        controls.opacityText->setText(qs(SettingsValues::opacityText(fence->opacity)));
        setSliderValue(controls.cornerRadius, SettingsValues::cornerRadiusRange.indexOf(fence->cornerRadius));
        controls.cornerRadiusText->setText(qs(SettingsValues::cornerRadiusText(fence->cornerRadius)));
        setChecked(controls.clearGlass, fence->clearGlass);
    }

    std::vector<std::string> snapshotKeys;
    for (const LayoutSnapshot& s : settings.layoutSnapshots)
        snapshotKeys.push_back(s.id.toString() + "\n" + s.name + "\n" +
                               std::to_string(s.date.time_since_epoch().count()));
    if (!snapshotRows_ || snapshotKeys != snapshotKeys_) {
        rebuilt = true;
        if (snapshotRows_) {
            snapshotRows_->hide();
            snapshotRows_->deleteLater();
        }
        snapshotRows_ = buildSnapshotRows();
        snapshotLayout_->addWidget(snapshotRows_);
        snapshotRows_->show();
        snapshotKeys_ = std::move(snapshotKeys);
    }
    // Only rebuilt widgets fall out of order, so updates made in place leave the tab order alone.
    if (rebuilt) updateTabOrder();
}

void SettingsView::launchAtLoginSwitched(bool wanted) {
    // The stored setting follows what switchLaunchAtLogin reports, not the wish, so the box and
    // the document agree even if the change fails.
    const bool shown = switchLaunchAtLogin(autostart_, wanted);
    // Blocked, so correcting the box does not call this handler again.
    setChecked(launchAtLogin_, shown);
    store_->updateSettings([shown](AppSettings& s) { s.launchAtLogin = shown; });
}

void SettingsView::desktopIconsSwitched(bool hidden) {
    // The system change is made first; the document then records the requested state.
    desktopIcons_.setDesktopIconsHidden(hidden);
    store_->updateSettings([hidden](AppSettings& s) { s.hideRealDesktopIcons = hidden; });
}

// Another program may have switched the desktop's icons since: the switch shows the real state.
// The refresh does not run the switch's action, which would restart the file manager for nothing.
void SettingsView::showEvent(QShowEvent* event) {
    setChecked(desktopIconsHidden_, desktopIcons_.areDesktopIconsHidden());
    QWidget::showEvent(event);
}

}  // namespace zandle
