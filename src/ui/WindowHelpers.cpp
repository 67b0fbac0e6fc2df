/*
 * Creates the small controls a window is made of and tunes the focus, caret and width of existing
 * ones. Each creating function gives its control a parent, which then owns it, and an object name.
 * The two width functions measure with the font the box has at the time of the call, so the font
 * has to be set before them. They need a real box, while the focus, caret and drop-down helpers do
 * nothing on null.
 */
#include "ui/WindowHelpers.h"

#include "ui/RowSetModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace {

class SelectAllFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusIn) {
            if (auto* e = qobject_cast<QLineEdit*>(obj)) {
                // The box may be destroyed before the queued call runs. As the timer's context it
                // cancels the call, and the pointer turns null as well.
                QPointer<QLineEdit> p(e);
                // Queued, so the click that gave the focus does not undo the selection.
                QTimer::singleShot(0, e, [p] {
                    if (p)
                        p->selectAll();
                });
            }
        }
        // False lets the event go on to the box, which still has to handle its own focus.
        return false;
    }
};

}  // namespace

void selectAllOnFocus(QLineEdit* edit)
{
    // The filter is a child of the box, so it is deleted with it and needs no other owner.
    if (edit)
        edit->installEventFilter(new SelectAllFilter(edit));
}

void setComboDropWidth(QComboBox* combo, int width)
{
    if (combo && combo->view())
        combo->view()->setMinimumWidth(width);
}

void setCaret(QLineEdit* edit, int position)
{
    if (edit)
        edit->setCursorPosition(position);
}

void caretToEnd(QLineEdit* edit)
{
    if (edit)
        edit->setCursorPosition(int(edit->text().size()));
}

QFont programFont()
{
    QFont f(QStringLiteral("Tahoma"));
    // At 96 dots per inch this is 8.25 * 96 / 72 = 11 pixels.
    f.setPointSizeF(8.25);
    return f;
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption, int minimumWidth)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // it.
    b->setAutoDefault(false);
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

QLineEdit* namedBox(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

void keepTextWhole(QLineEdit* box, const QString& sample)
{
    // As the box measures itself: the text, its margins inside the frame, then the frame.
    const QMargins text = box->textMargins() + box->contentsMargins();
    // A sample 100 pixels wide in a box without extra margins gives 100 + 4 + 1 = 105, to which
    // the style then adds the frame.
    const int inner = box->fontMetrics().horizontalAdvance(sample) + 2 * 2 + text.left() + text.right() + 1;
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    const QSize outer = box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt,
                                                      QSize(inner, box->sizeHint().height()), box);
    // Only widens: a later call with a shorter sample leaves the width as it is, so several
    // samples can be applied in any order.
    box->setMinimumWidth(std::max(box->minimumWidth(), outer.width()));
}

void keepShortDateTimeWhole(QLineEdit* box)
{
    // Every month and weekday name, and both halves of a twelve-hour day, in two-digit days and
    // hours: the widest of them is the widest the box will be given.
    const QLocale locale;
    const QFontMetrics metrics = box->fontMetrics();
    QString widest;
    int widestAdvance = -1;
    // Days 22 to 28 are seven days in a row, so they cover each weekday, and they exist in
    // February too. That makes 12 * 7 * 2 = 168 texts, compared by pixels because a text with
    // fewer characters can still be the wider one.
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            for (const QTime time : {QTime(11, 59, 59), QTime(23, 59, 59)}) {
                const QString text = locale.toString(QDateTime(QDate(2000, month, day), time), QLocale::ShortFormat);
                if (const int advance = metrics.horizontalAdvance(text); advance > widestAdvance) {
                    widest = text;
                    widestAdvance = advance;
                }
            }
    keepTextWhole(box, widest);
    keepTextWhole(box, kDateTimeSample);  // the program's own form of a date, whatever the language
}

QPlainTextEdit* namedMemo(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setTabChangesFocus(true);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return e;
}

QLabel* namedValueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(21);
    return l;
}

DataGrid* namedGrid(QWidget* parent, const char* name)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return g;
}
