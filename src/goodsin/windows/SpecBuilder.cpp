/*
 * Asks for a value for each attribute of a category and joins the values into one specification
 * text. buildSpecification is the way in: it loads the attributes, opens the dialog with the
 * values remembered for the same category, and hands back the text or nothing. Inside, buildRows
 * makes one label and one box per attribute, kept in two lists that run in step. Done settles the
 * values, stores them as known ones and only then accepts, so memory() and specification() are
 * read after that.
 */
#include "goodsin/windows/SpecBuilder.h"

#include "core/LookupCache.h"
#include "goodsin/rules/SpecText.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeyCombo.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kWindow = QStringLiteral("specFrm");

// Leaving a value box: "YES" and "NONE" become the attribute's name.
class LeaveFilter : public QObject {
public:
    // The box is the filter's parent and deletes it, so the `new` in valueBox needs no delete and
    // m_box cannot outlive its use.
    LeaveFilter(QComboBox* box, QString attribute) : QObject(box), m_box(box), m_attribute(std::move(attribute)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut)
            m_box->setEditText(goodsin::leftSpecValue(m_box->currentText(), m_attribute));
        // False lets the line edit handle the event too; swallowing FocusOut would upset its own
        // focus handling.
        return false;
    }

private:
    QComboBox* m_box;
    QString m_attribute;
};

QComboBox* valueBox(QWidget* parent, Database* db, int row, const QString& attribute, const QStringList& known)
{
    auto* box = new KeyCombo(parent, db);
    box->setObjectName(QStringLiteral("cboValue_%1").arg(row));
    box->setEditable(true);
    box->addItems(known);
    box->model()->sort(0);
    // Adding the known values selects the first of them, so the selection and the text are both
    // cleared: an untouched box must count as empty.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setMinimumWidth(150);
    // Typed values are written in capitals, the caret kept at the end.
    QLineEdit* edit = box->lineEdit();
    // textEdited comes from the user's typing only, so the setText inside does not call this
    // again.
    QObject::connect(edit, &QLineEdit::textEdited, box, [edit](const QString& text) {
        const QString upper = goodsin::typedSpecValue(text);
        if (upper != text) {
            edit->setText(upper);
            caretToEnd(edit);
        }
    });
    edit->installEventFilter(new LeaveFilter(box, attribute));
    return box;
}

}  // namespace

SpecBuilder::SpecBuilder(AppContext& ctx, const QString& category, const SpecMemory& previous, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_category(category)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Specification"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    m_fraCategory = new QGroupBox(category, this);
    m_fraCategory->setObjectName(QStringLiteral("fraCategory"));
    QPalette dark = m_fraCategory->palette();
    dark.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    m_fraCategory->setPalette(dark);
    // The rows must be in place before the frame's size hint is taken below, as that decides the
    // height.
    buildRows(category, previous.values);

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_fraCategory);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int rowsHeight = m_fraCategory->sizeHint().height();
    // Grows with the rows up to a limit: 300 pixels of rows give 304, while 700 give 520 and are
    // scrolled.
    scroll->setMinimumHeight(qMin(rowsHeight + 4, 520));

    auto* cbtDone = namedButton(this, "cbtDone", QStringLiteral("Done"), 75);
    auto* cancelCbt = namedButton(this, "cancelCbt", QStringLiteral("Cancel"), 75);
    connect(cbtDone, &QPushButton::clicked, this, &SpecBuilder::doneClicked);
    connect(cancelCbt, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbtDone);
    buttons->addWidget(cancelCbt);
    buttons->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
    setFixedWidth(330);
}

void SpecBuilder::buildRows(const QString& category, const QStringList& previous)
{
    auto* grid = new QGridLayout(m_fraCategory);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    // Without a cache there are no rows, and the dialog opens with its buttons alone.
    const QVector<goodsin::SpecRow> rows = m_ctx.cache ? goodsin::specRows(*m_ctx.cache, category)
                                                       : QVector<goodsin::SpecRow>();
    for (int i = 0; i < rows.size(); ++i) {
        // Object names count from 1, the grid and the lists from 0.
        const int row = i + 1;
        auto* label = new QLabel(rows[i].attribute, m_fraCategory);
        label->setObjectName(QStringLiteral("lblAttribute_%1").arg(row));
        // The frame's caption is dark blue, its rows are not.
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
        label->setPalette(text);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QComboBox* box = valueBox(m_fraCategory, m_ctx.db, row, rows[i].attribute, rows[i].knownValues);
        // Earlier values are matched by position, not by attribute, which holds only within one
        // category. Past the end of a shorter list value() gives an empty text.
        box->setEditText(previous.value(i));
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        m_attributes << label;
        m_values << box;
    }
    // The empty row after the last one takes up the spare height and keeps the others together at
    // the top.
    grid->setRowStretch(int(rows.size()), 1);
}

QStringList SpecBuilder::currentValues()
{
    // A value still being typed is taken as it would be on leaving its box.
    QStringList values;
    for (int i = 0; i < m_values.size(); ++i) {
        // Written back into the box as well as returned, so memory() later reads the same texts
        // that went into the specification.
        m_values[i]->setEditText(goodsin::leftSpecValue(m_values[i]->currentText(), m_attributes[i]->text()));
        values << m_values[i]->currentText();
    }
    return values;
}

SpecMemory SpecBuilder::memory() const
{
    SpecMemory m;
    m.category = m_category;
    for (QComboBox* box : m_values)
        m.values << box->currentText();
    return m;
}

void SpecBuilder::doneClicked()
{
    ui::BusyCursor busy;
    const QStringList values = currentValues();
    QVector<goodsin::SpecValue> learn;
    for (int i = 0; i < values.size(); ++i)
        learn.append({m_attributes[i]->text(), values[i]});
    // A failure to store the values leaves the dialog open with everything typed. Without a
    // database nothing is stored, but the text is still made.
    if (m_ctx.db) {
        if (auto n = goodsin::learnSpecValues(*m_ctx.db, m_fraCategory->title(), learn); !n) {
            reportError(kWindow, QStringLiteral("cbtDone"), n.error(), this);
            return;
        }
    }
    m_specification = goodsin::joinSpecText(values);
    accept();
}

// `memory` is read and written: Done replaces it with the values just used, while Cancel empties
// it, so the next opening starts blank. The early returns, before the dialog is shown, leave it as
// it was.
std::optional<QString> buildSpecification(AppContext& ctx, QWidget* owner, const QString& category, SpecMemory& memory)
{
    if (category.isEmpty()) {
        ui::message(owner, goodsin::emptyCategoryMessage(), ui::Buttons::Ok, ui::Icon::None,
                    goodsin::emptyCategoryTitle());
        return std::nullopt;
    }
    // An optional lets the dialog be built under the busy cursor and still live on after that
    // block, when exec() waits for the user with the normal one.
    std::optional<SpecBuilder> dialog;
    {
        ui::BusyCursor busy;
        if (ctx.cache)
            if (auto s = ctx.cache->getCategoryAttributes(); !s) {
                reportError(kWindow, QStringLiteral("Form_Load"), s.error(), owner);
                return std::nullopt;
            }
        // Spaces around the name and the case of letters do not count: " Laptop" and "LAPTOP" are
        // one category.
        const bool same = memory.category.trimmed().compare(category.trimmed(), Qt::CaseInsensitive) == 0;
        dialog.emplace(ctx, category, same ? memory : SpecMemory{}, owner);
    }
    if (dialog->exec() != QDialog::Accepted) {
        memory.clear();
        return std::nullopt;
    }
    memory = dialog->memory();
    return dialog->specification();
}
