/*
 * Measures a shown window from the geometry Qt gave its widgets and returns each finding as a line
 * of text. controlFaults hands the window to walk, which goes down the widget tree, checks every
 * visible child against its parent, its caption and its siblings, and adds to one list passed by
 * reference through all the helpers. textFaults, valueFaults and placementFaults stand apart from
 * that walk and can be called in any order. Hidden widgets are passed over, so the window has to
 * be visible and laid out first: for one not yet shown the first two return an empty list.
 */
#include "WindowGeometry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace geometry {

namespace {

// A control the user reads or works as one piece; its own insides (a grid's scroll bars, a
// combo's arrow) are Qt's business, not the window's layout.
bool isWholeControl(const QWidget* w)
{
    // walk stops at these types and goes into everything else, such as group boxes and plain
    // frames. A type added here is still measured itself, but its children no longer are.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w);
}

// Qt gives its internal helper widgets names with this prefix, as in the toolbar's
// qt_toolbar_ext_button.
bool isQtsOwn(const QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); }

QString nameOf(const QWidget* w)
{
    // An unnamed widget is told apart by its class and what it shows, for example QLabel "Total".
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    // Both values go into one arg call, so a percent sign followed by a digit in the caption is
    // not taken for a place marker.
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text);
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The size the caption needs where the control draws it.
QSize captionNeed(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A default QSize is -1 by -1, which is never larger than a widget, so returning it means
        // there is nothing to measure. A label showing a picture has no caption.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        // Wrapped text takes whatever width it is given, so only the height is asked for: the
        // width of 0 always passes.
        if (label->wordWrap())
            return {0, label->heightForWidth(label->width())};
        return label->minimumSizeHint();
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        // The style's least width of a push button is not what the caption needs.
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        const int frame = 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // With a text 40 wide, a frame width of 1 and a margin of 4 this is 40 + 2 + 4 = 46; an
        // icon 16 wide brings it to 66.
        int width = text.width() + frame + margin;
        if (!button->icon().isNull())
            width += button->iconSize().width() + 4;
        return {width, text.height() + frame};
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QToolButton*>(w)) {
        auto* button = static_cast<QAbstractButton*>(w);
        // A tool button may carry an icon alone, but a check box or radio button without text
        // still needs room for its indicator and is measured.
        if (button->text().isEmpty() && qobject_cast<QToolButton*>(w))
            return {};
        return button->sizeHint();
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return {};
        // Only a checkable group box draws an indicator before its title. The height is returned
        // as 0, so only the width is tested.
        const int indicator = group->isCheckable() ? group->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4 : 0;
        return {group->fontMetrics().size(Qt::TextShowMnemonic, group->title()).width() + indicator + 16, 0};
    }
    return {};
}

void captionFaults(QWidget* w, QStringList& faults)
{
    const QSize need = captionNeed(w);
    if (need.width() > w->width() || need.height() > w->height())
        faults << QStringLiteral("%1: its caption needs %2x%3, it has %4x%5")
                      .arg(nameOf(w))
                      .arg(need.width())
                      .arg(need.height())
                      .arg(w->width())
                      .arg(w->height());
    // The checks from here on add to the one above, so one control can give several findings. An
    // editable box is left out, since its text is drawn by a line edit.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable() && combo->count() > 0) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        QStringList cut;
        // Every entry is measured and not just the current one, because the user may choose any of
        // them.
        for (int i = 0; i < combo->count(); ++i)
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > text.width())
                cut << combo->itemText(i);
        if (!cut.isEmpty())
            faults << QStringLiteral("%1: entries wider than the box: %2").arg(nameOf(w), cut.join(QStringLiteral(", ")));
    }
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        // A bar's wish is every tab at its own width: less, and it scrolls or shortens captions.
        const int needed = tabs->sizeHint().width();
        if (needed > tabs->width())
            faults << QStringLiteral("%1: its tabs need %2 pixels, it has %3").arg(nameOf(w)).arg(needed).arg(tabs->width());
    }
    if (auto* bar = qobject_cast<QToolBar*>(w)) {
        // The toolbar folds what does not fit behind its extension button.
        auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        if (more && more->isVisible())
            faults << QStringLiteral("%1: its buttons do not all fit").arg(nameOf(w));
    }
}

// A box drawn with a border shows it on each of its four sides: a side drawn in the colour
// of the box's inside is no border.
void borderFaults(QLabel* label, QStringList& faults)
{
    const int frame = label->frameWidth();
    // The least size keeps the inside sample clear of the border: with a frame of 1 the smallest
    // label measured is 6 by 6, and the sample at 2,2 lies within it.
    if (label->frameShape() == QFrame::NoFrame || frame == 0 || label->width() < 2 * frame + 4 ||
        label->height() < 2 * frame + 4)
        return;
    const QImage picture = label->grab().toImage();
    const int w = picture.width(), h = picture.height();
    const QRgb inside = picture.pixel(frame + 1, frame + 1);
    const struct {
        const char* side;
        QPoint at;
    } sides[] = {{"top", {w / 2, 0}}, {"bottom", {w / 2, h - 1}}, {"left", {0, h / 2}}, {"right", {w - 1, h / 2}}};
    QStringList missing;
    // One pixel at the middle of each outer edge stands for the whole side. In a picture of 100 by
    // 20 these are 50,0 and 50,19, then 0,10 and 99,10.
    for (const auto& s : sides)
        if (picture.pixel(s.at) == inside)
            missing << QLatin1String(s.side);
    if (!missing.isEmpty())
        faults << QStringLiteral("%1: its border does not show at the %2").arg(nameOf(label), missing.join(QStringLiteral(", ")));
}

// Every column at least as wide as its heading, unless the headings together need more than
// the grid has.
void gridFaults(QTableView* grid, QStringList& faults)
{
    QHeaderView* header = grid->horizontalHeader();
    if (!grid->model() || header->isHidden())
        return;
    const int margin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int needed = 0;
    QStringList narrow;
    for (int col = 0; col < grid->model()->columnCount(); ++col) {
        if (grid->isColumnHidden(col) || grid->columnWidth(col) <= 0)
            continue;
        const QString heading = grid->model()->headerData(col, Qt::Horizontal).toString();
        const int need = header->fontMetrics().horizontalAdvance(heading) + margin;
        // Columns that are wide enough count towards the total too, since it is compared with the
        // room for all headings together.
        needed += need;
        if (grid->columnWidth(col) < need)
            narrow << QStringLiteral("%1 (%2 of %3)").arg(heading).arg(grid->columnWidth(col)).arg(need);
    }
    // Headings needing 80, 60 and 100 add up to 240: a narrow column is a fault in a viewport of
    // 300, but not in one of 200, where something has to give.
    if (!narrow.isEmpty() && needed <= grid->viewport()->width())
        faults << QStringLiteral("%1: columns narrower than their headings: %2").arg(nameOf(grid), narrow.join(QStringLiteral(", ")));
}

void walk(QWidget* parent, const Allowances& allowances, QStringList& faults)
{
    QList<QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Child dialogs and other top-level windows have this widget as parent but are not laid
        // out inside it.
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        shown << w;
        // A child's geometry is in its parent's coordinates, so it compares directly with the
        // parent's rect, which starts at 0,0.
        if (!parent->rect().contains(w->geometry()))
            faults << QStringLiteral("%1 at %2 is cut off by %3 (%4x%5)")
                          .arg(nameOf(w), rectText(w->geometry()), nameOf(parent))
                          .arg(parent->width())
                          .arg(parent->height());
        captionFaults(w, faults);
        if (auto* grid = qobject_cast<QTableView*>(w))
            gridFaults(grid, faults);
        if (auto* label = qobject_cast<QLabel*>(w))
            borderFaults(label, faults);
        if (!isWholeControl(w))
            walk(w, allowances, faults);
    }
    // Each pair of siblings is compared once, after the loop above has gathered all visible ones.
    // Widgets under different parents are not compared with each other.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown[i];
            QWidget* b = shown[j];
            // One excused widget is enough to excuse the pair.
            if (isQtsOwn(a) || isQtsOwn(b) || allowances.laidOver.contains(a->objectName()) ||
                allowances.laidOver.contains(b->objectName()))
                continue;
            // Rectangles that only touch do not intersect: one at 0,0 of 50x20 and one at 50,0
            // share no pixel.
            if (a->geometry().intersects(b->geometry()))
                faults << QStringLiteral("%1 at %2 overlaps %3 at %4")
                              .arg(nameOf(a), rectText(a->geometry()), nameOf(b), rectText(b->geometry()));
        }
}

}  // namespace

QStringList controlFaults(QWidget* window, const Allowances& allowances)
{
    QStringList faults;
    walk(window, allowances, faults);
    return faults;
}

QStringList textFaults(QWidget* window)
{
    QStringList faults;
    // This search goes down every level, into whole controls as well, so the line edits Qt makes
    // for itself have to be left out by name.
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!box->isVisible() || box->text().isEmpty() || isQtsOwn(box))
            continue;
        // Where the box draws its text: inside its frame and margins, two pixels either side.
        QStyleOptionFrame option;
        option.initFrom(box);
        // initFrom fills only the general fields. The style takes the frame off the contents by
        // lineWidth, so a box without a frame must pass 0.
        option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
        const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box)
                                   .marginsRemoved(box->textMargins());
        const int shows = contents.width() - 2 * 2;
        // displayText is what is drawn, such as the mask of a password box. The width keeps its
        // fraction, so 96.4 needed against 96 shown counts as cut off.
        const double needs = QFontMetricsF(box->font()).horizontalAdvance(box->displayText());
        if (needs > shows)
            faults << QStringLiteral("%1: its text \"%2\" needs %3 pixels, it shows %4")
                          .arg(nameOf(box), box->text())
                          .arg(needs, 0, 'f', 1)
                          .arg(shows);
    }
    return faults;
}

QStringList valueFaults(QTableView* grid, const QStringList& columns)
{
    QStringList faults;
    QAbstractItemModel* model = grid->model();
    // The delegate's margins either side of the text, and the grid line the cell gives up.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) +
                       (grid->showGrid() ? 1 : 0);
    // A grid without a model gives no findings. Columns are matched by heading text, so moving a
    // column in the model does not matter.
    for (int col = 0; model && col < model->columnCount(); ++col) {
        const QString heading = model->headerData(col, Qt::Horizontal).toString();
        if (!columns.contains(heading))
            continue;
        QStringList cut;
        // All the model's rows are read, including those scrolled out of view.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString value = model->index(row, col).data().toString();
            const double needs = QFontMetricsF(grid->font()).horizontalAdvance(value) + margin;
            // A value repeated down the column is listed once.
            if (needs > grid->columnWidth(col) && !cut.contains(value))
                cut << value;
        }
        // A hidden column has a width of 0, so its values would be listed as cut off; this one
        // note replaces them, and is given even when the grid has no rows.
        if (grid->isColumnHidden(col))
            cut = QStringList{QStringLiteral("(the column is hidden)")};
        if (!cut.isEmpty())
            faults << QStringLiteral("%1: the column %2 (%3 pixels) cuts off %4")
                          .arg(nameOf(grid), heading)
                          .arg(grid->columnWidth(col))
                          .arg(cut.join(QStringLiteral(", ")));
    }
    return faults;
}

QStringList placementFaults(const QString& what, const QRect& frame, const QRect& area)
{
    // Shared edges count as inside. In an area at 0,0 of 1280x730, a frame 100 wide passes at x
    // 1180 and fails at 1181.
    if (area.contains(frame))
        return {};
    return {QStringLiteral("%1 at %2 does not lie inside %3").arg(what, rectText(frame), rectText(area))};
}

}  // namespace geometry
