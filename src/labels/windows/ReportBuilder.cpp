/*
 * Builds and runs a filtered query on one table and writes the rows found to a CSV file. Choosing
 * a table reads its columns into m_columns, from which the tick list and the column boxes of the
 * condition rows are filled. A run collects ticks and rows, has tablereport::build() turn them
 * into SQL with parameters, and only when that query returns rows asks for a file name, writes the
 * file and starts the viewer. m_current is the table a run uses; while it is empty, running and
 * adding conditions do nothing.
 */
#include "labels/windows/ReportBuilder.h"

#include "core/db/Database.h"
#include "labels/rules/TableReport.h"
#include "labels/windows/LabelWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/ReportViewer.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"
#include "ui/WindowHelpers.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* kModule = "ReportBuilderFrm";

// A move a control does not take on itself reaches its parents too: only the one whose own
// background is under the pointer counts.
bool onBackground(QObject* watched, QMouseEvent* event)
{
    auto* w = static_cast<QWidget*>(watched);
    return w->childAt(event->position().toPoint()) == nullptr;
}

}  // namespace

// The frames have to exist before appendRow() and showLinks(), which use the grid and the two
// links. The first condition row starts with an empty column list, as m_columns is filled only by
// choosing a table, and the row area stays disabled until then. Mouse tracking lets
// mouseMoveEvent() see moves with no button pressed.
ReportBuilder::ReportBuilder(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(kReportBuilderName);
    setWindowTitle(QStringLiteral("Reports - Direct Database Query"));
    auto* top = new QHBoxLayout;
    top->addWidget(buildTableChoice(), 1);
    top->addWidget(buildButtons());
    auto* frames = new QHBoxLayout;
    frames->addWidget(buildFields(), 2);
    frames->addWidget(buildConditions(), 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(frames, 1);
    appendRow();
    m_conditions->setEnabled(false);
    showLinks();
    setMouseTracking(true);
}

QWidget* ReportBuilder::buildTableChoice()
{
    auto* box = new QWidget(this);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Search Table:"), box));
    m_tables = new QComboBox(box);
    m_tables->setObjectName("cboTables");
    for (const tablereport::Table& t : tablereport::tables())
        m_tables->addItem(t.caption);
    // The first item added to an empty combo box becomes current, so the selection is cleared to
    // open with no table chosen.
    m_tables->setCurrentIndex(-1);
    // activated comes from the user's choice alone, so the setCurrentText() in chooseTable() does
    // not lead back here.
    connect(m_tables, &QComboBox::activated, this, [this](int) { chooseTable(m_tables->currentText()); });
    l->addWidget(m_tables);
    return box;
}

QWidget* ReportBuilder::buildFields()
{
    auto* frame = new QGroupBox(QStringLiteral("Fields"), this);
    frame->setObjectName("fraFields");
    auto* l = new QVBoxLayout(frame);
    m_fields = new QListWidget(frame);
    m_fields->setObjectName("lstFields");
    m_fields->setMinimumWidth(190);
    l->addWidget(m_fields);
    return frame;
}

QWidget* ReportBuilder::buildConditions()
{
    auto* frame = new QGroupBox(QStringLiteral("Search Conditions"), this);
    frame->setObjectName("fraCondition");
    m_conditionFrame = frame;
    auto* l = new QVBoxLayout(frame);
    m_conditions = new QWidget(frame);
    m_grid = new QGridLayout(m_conditions);
    m_grid->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_conditions);
    auto* links = new QHBoxLayout;
    m_more = namedButton(frame, "lblMore", QStringLiteral("More..."));
    m_less = namedButton(frame, "lblLess", QStringLiteral("Less..."));
    m_more->setFlat(true);
    m_less->setFlat(true);
    connect(m_more, &QPushButton::clicked, this, &ReportBuilder::addCondition);
    connect(m_less, &QPushButton::clicked, this, &ReportBuilder::removeCondition);
    // The pointer on a link tints it; on the frame or the window around them, both links return
    // to the button text's colour and the status line empties.
    for (QWidget* w : {static_cast<QWidget*>(m_more), static_cast<QWidget*>(m_less), m_conditions,
                       static_cast<QWidget*>(frame)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    links->addWidget(m_more);
    links->addStretch(1);
    links->addWidget(m_less);
    l->addLayout(links);
    l->addStretch(1);
    return frame;
}

QWidget* ReportBuilder::buildButtons()
{
    auto* box = new QWidget(this);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* close = namedButton(box, "cmdClose", QStringLiteral("Close"));
    auto* runButton = namedButton(box, "cbtGenerate", QStringLiteral("Run"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(runButton, &QPushButton::clicked, this, &ReportBuilder::run);
    l->addWidget(close);
    l->addWidget(runButton);
    return box;
}

// Adds a row at the bottom, with its position as grid row and its position plus one in the object
// names: the third row sits in grid row 2 and has cboField3. As rows are taken away from the end
// only, the numbers stay without gaps or repeats.
void ReportBuilder::appendRow()
{
    const int i = int(m_rows.size());
    Row row;
    row.column = new QComboBox(m_conditions);
    row.column->setObjectName(QStringLiteral("cboField%1").arg(i + 1));
    row.column->setMinimumContentsLength(16);
    row.op = new QComboBox(m_conditions);
    row.op->setObjectName(QStringLiteral("cboOperator%1").arg(i + 1));
    row.op->addItems(tablereport::operators());
    row.op->setCurrentIndex(-1);
    row.value = namedBox(m_conditions, "txtCondition");
    row.value->setObjectName(QStringLiteral("txtCondition%1").arg(i + 1));
    connect(row.value, &QLineEdit::returnPressed, this, &ReportBuilder::run);
    m_grid->addWidget(row.column, i, 0);
    m_grid->addWidget(row.op, i, 1);
    m_grid->addWidget(row.value, i, 2);
    fillRowColumns(row);
    m_rows.append(row);
}

// Sorts a copy, so that m_columns keeps the order it was read in for the tick list: Name, id, Code
// is offered here as Code, id, Name. Refilling drops the column the row had chosen.
void ReportBuilder::fillRowColumns(Row& row)
{
    QStringList sorted = m_columns;
    sorted.sort(Qt::CaseInsensitive);
    row.column->clear();
    row.column->addItems(sorted);
    row.column->setCurrentIndex(-1);
}

// Both links stay hidden until a table is chosen, and Less... also needs a second row, since
// removeCondition() keeps the last one. It has to run again after a change to the table or the
// number of rows.
void ReportBuilder::showLinks()
{
    const bool chosen = !m_current.isEmpty();
    m_more->setVisible(chosen);
    m_less->setVisible(chosen && m_rows.size() > 1);
}

// Reads by the combo box's text, so the caller sets that first. m_columns is replaced only on
// success; a failure shows the error and leaves the earlier columns.
bool ReportBuilder::readColumns()
{
    auto cols = tablereport::columns(*m_ctx.db, m_tables->currentText());
    if (!cols) {
        reportError(QString::fromLatin1(kModule), QStringLiteral("FillFields"), cols.error(), this);
        return false;
    }
    m_columns = *cols;
    return true;
}

void ReportBuilder::chooseTable(const QString& caption)
{
    const tablereport::Table* t = tablereport::table(caption);
    if (!t)
        return;
    // The caption may come from a caller other than the combo box, and readColumns() goes by the
    // box's text.
    if (m_tables->currentText() != t->caption)
        m_tables->setCurrentText(t->caption);
    UpdatesSuspender quiet(this);
    if (!readColumns())
        return;  // the window stays usable with what it showed
    // Compared before m_current is overwritten; the result decides below whether surplus rows go
    // and the ticks are reset.
    const bool changed = t->caption != m_current;
    m_current = t->caption;
    while (changed && m_rows.size() > 1)
        removeCondition();
    for (Row& r : m_rows)
        fillRowColumns(r);
    if (changed)
        fillFields();
    m_conditions->setEnabled(true);
    showLinks();
}

void ReportBuilder::fillFields()
{
    m_fields->clear();
    for (const QString& c : m_columns) {
        auto* item = new QListWidgetItem(c, m_fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Both colours come from the window's palette and not the link's own, which an earlier tint has
// changed, so taking the tint away restores the window's text colour.
void ReportBuilder::tintLink(QPushButton* link, bool highlighted)
{
    QPalette p = link->palette();
    p.setColor(QPalette::ButtonText, palette().color(highlighted ? QPalette::Highlight : QPalette::ButtonText));
    link->setPalette(p);
}

void ReportBuilder::untintLinks()
{
    tintLink(m_more, false);
    tintLink(m_less, false);
    ui::services().setStatusText(QString());
}

bool ReportBuilder::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a link tints it. Leaving has no case of its own: the tint goes when a later move
    // lands on the background of the frame, the row area or the window. The event still goes on to
    // its receiver.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == m_more || watched == m_less)
            tintLink(static_cast<QPushButton*>(watched), true);
        else if (event->type() == QEvent::MouseMove && (watched == m_conditionFrame || watched == m_conditions) &&
                 onBackground(watched, static_cast<QMouseEvent*>(event)))
            untintLinks();
    }
    return QWidget::eventFilter(watched, event);
}

void ReportBuilder::mouseMoveEvent(QMouseEvent* event)
{
    if (onBackground(this, event))
        untintLinks();
    QWidget::mouseMoveEvent(event);
}

void ReportBuilder::addCondition()
{
    if (m_current.isEmpty() || m_rows.isEmpty())
        return;
    const Row& last = m_rows.last();
    if (last.column->currentText().isEmpty() || last.op->currentText().isEmpty())
        return;
    appendRow();
    showLinks();
}

void ReportBuilder::removeCondition()
{
    if (m_rows.size() <= 1)
        return;
    // Taken off the list before its widgets are deleted, so m_rows holds no dead pointers. A
    // deleted widget leaves the grid by itself, and the next appendRow() uses the same cells.
    Row r = m_rows.takeLast();
    for (QWidget* w : {static_cast<QWidget*>(r.column), static_cast<QWidget*>(r.op), static_cast<QWidget*>(r.value)})
        delete w;
    showLinks();
}

void ReportBuilder::run()
{
    if (m_current.isEmpty())
        return;
    QStringList ticked;
    for (int i = 0; i < m_fields->count(); ++i)
        if (m_fields->item(i)->checkState() == Qt::Checked)
            ticked << m_fields->item(i)->text();
    QVector<tablereport::Condition> conditions;
    // Rows still missing a column or an operator go along too; build() receives them with empty
    // texts.
    for (const Row& r : m_rows)
        conditions.append({r.column->currentText(), r.op->currentText(), r.value->text()});
    const tablereport::Query q = tablereport::build(*m_ctx.db, m_current, m_columns, ticked, conditions, QLocale(),
                                                    QDate::currentDate());
    // Ends without a word to the user, unlike a misfit, which closes the window after an error,
    // and a refusal, which leaves it open for a correction.
    if (q.silent)
        return;
    if (q.misfit) {
        failed(q.misfit);
        return;
    }
    // The user sees the wildcard the database is given.
    for (const Row& r : m_rows)
        if (!r.column->currentText().isEmpty() && !r.op->currentText().isEmpty())
            r.value->setText(r.value->text().replace(QLatin1Char('*'), QLatin1Char('%')));
    if (!q.refusal.isEmpty()) {
        if (ticked.isEmpty())
            ui::message(this, q.refusal, ui::Buttons::Ok, ui::Icon::Critical, QStringLiteral("Unable to export"));
        else
            ui::message(this, q.refusal, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The lambda limits the busy cursor to the query, so it is gone before a message box or the
    // file dialog opens.
    Result<RowSet> rows = [&] {
        ui::BusyCursor busy;
        return m_ctx.db->selectRaw(q.sql, q.params);
    }();
    if (!rows) {
        failed(rows.error());
        return;
    }
    if (rows->isEmpty()) {
        ui::message(this, QStringLiteral("No Records were found matching your Criteria"));
        return;
    }
    // The name is taken as the user gave it: one typed without an extension keeps none.
    const QString path = ui::services().saveFile(
        this, tablereport::proposedFileName(m_current, QDateTime::currentDateTime()),
        QStringLiteral("Comma Separated Values (*.csv)"));
    if (path.isEmpty())
        return;
    if (auto written = tablereport::writeCsv(*rows, m_current, ticked, path, QLocale()); !written) {
        failed(written.error());
        return;
    }
    m_ctx.exportFile = path;
    // The file stays written for the user to open by hand. An empty name is no viewer chosen
    // (Help > Reports Viewer): the desktop's program for the file was asked instead.
    reports::startReportViewer(m_ctx, path,
                               [window = QPointer<ReportBuilder>(this), main = QPointer<QWidget>(this->window()),
                                &ctx = m_ctx, path] {
                                   // By the time this runs the builder may have been deleted. The
                                   // guarded pointers then give the window it stood in as parent
                                   // of the notice, or none if that is gone too.
                                   ui::services().notice(window ? window.data() : main.data(),
                                                         QStringLiteral("Unable to call '") + ctx.reportViewer +
                                                             QStringLiteral("' and open '") + path + QStringLiteral("'"),
                                                         path, ui::Icon::None);
                                   if (window)
                                       window->closeWindow();
                               });
}

void ReportBuilder::closeWindow()
{
    m_ctx.windows ? m_ctx.windows->unload(this) : close();
}

void ReportBuilder::failed(const DbError& error)
{
    // The error box takes this window as its parent, so it comes before the closing.
    reportError(QString::fromLatin1(kModule), QStringLiteral("cbtGenerate"), error, this);
    closeWindow();
}
