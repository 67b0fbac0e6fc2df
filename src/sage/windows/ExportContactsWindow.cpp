/*
 * Lets the user divide the customers into an Exclude and an Export list and writes the result to
 * disk. One SplitKeptNumbers object holds the division; both lists show it, and move changes it
 * there rather than in the views. generate then reads the lists back as they are shown, writing
 * the excluded numbers to excludes.ini and the records of the chosen ones to a CSV file. Without a
 * lookup cache there is no division, and both lists stay empty.
 */
#include "sage/windows/ExportContactsWindow.h"

#include "core/LookupCache.h"
#include "sage/rules/AnsiText.h"
#include "sage/rules/CustomerRecord.h"
#include "sage/windows/SageInterchange.h"
#include "ui/AppContext.h"
#include "ui/ChoiceByKey.h"
#include "ui/ErrorBox.h"
#include "ui/KeptWait.h"
#include "ui/SplitKeptNumbers.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sage;

namespace {

const QString kWindow = QStringLiteral("frmExportContacts");

// Reads the texts the list shows, in the order shown. A view that was never given a model yields
// an empty list.
QStringList entries(const QListView* list)
{
    QStringList out;
    const QAbstractItemModel* m = list->model();
    for (int i = 0; m && i < m->rowCount(); ++i)
        out << m->index(i, 0).data().toString();
    return out;
}

// Builds a caption above a list and hands the list back through the last parameter. The widgets
// belong to the returned part, so Qt deletes them with it.
QWidget* listPart(QWidget* parent, const char* labelName, const QString& caption, const char* listName,
                  QListView** list)
{
    auto* part = new QWidget(parent);
    auto* v = new QVBoxLayout(part);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* label = new QLabel(caption, part);
    label->setObjectName(QLatin1String(labelName));
    *list = new QListView(part);
    (*list)->setObjectName(QLatin1String(listName));
    // One line of one font each: laid out from one row's height, not by measuring every number.
    (*list)->setUniformItemSizes(true);
    (*list)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (*list)->setFixedSize(153, 160);
    v->addWidget(label);
    v->addWidget(*list);
    return part;
}

}  // namespace

ExportContactsWindow::ExportContactsWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Export Contacts"));
    // Has to exist before the lists are built, as buildExportList connects its view to it. It is a
    // child of the window and goes with it.
    if (m_ctx.cache)
        m_split = new ui::SplitKeptNumbers(*m_ctx.cache, KeptContacts::Kind::Customer, this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(buildExcludeList(), 0, 0);
    grid->addWidget(buildMoveButtons(), 0, 1);
    grid->addWidget(buildExportList(), 0, 2);
    grid->addWidget(buildButtons(), 1, 0, 1, 3);
    setFixedSize(383, 238);

    // Both arrows start disabled because nothing is selected yet; clicking in a list enables the
    // one that leads out of it.
    m_cbtOut->setEnabled(false);
    m_cbtIn->setEnabled(false);
    fillExcludeList();
}

QWidget* ExportContactsWindow::buildExcludeList()
{
    QWidget* part = listPart(this, "Label2", QStringLiteral("Exclude:"), "lstKeep", &m_keep);
    connect(m_keep, &QListView::clicked, this, [this] {
        m_cbtOut->setEnabled(true);
        m_cbtIn->setEnabled(false);
    });
    // A double click moves the one customer and selects nothing afterwards, while the arrow
    // buttons go on to select another row.
    connect(m_keep, &QListView::doubleClicked, this, [this] { move(m_keep, false); });
    return part;
}

QWidget* ExportContactsWindow::buildMoveButtons()
{
    auto* part = new QWidget(this);
    auto* v = new QVBoxLayout(part);
    v->setContentsMargins(0, 0, 0, 0);
    m_cbtOut = namedButton(part, "cbtOut", QStringLiteral(">"));
    m_cbtIn = namedButton(part, "cbtIn", QStringLiteral("<"));
    // The font is set before the size hint is read, since the height has to fit the bold arrow: at
    // least 17 pixels, more when the font asks for it.
    for (QPushButton* b : {m_cbtOut, m_cbtIn}) {
        QFont bold = b->font();
        bold.setBold(true);
        bold.setPointSizeF(9.75);
        b->setFont(bold);
        // As narrow as designed, as tall as the bold arrow needs.
        b->setFixedSize(49, qMax(17, b->sizeHint().height()));
    }
    v->addStretch(1);
    v->addWidget(m_cbtOut);
    v->addWidget(m_cbtIn);
    v->addStretch(2);
    connect(m_cbtOut, &QPushButton::clicked, this, &ExportContactsWindow::moveOut);
    connect(m_cbtIn, &QPushButton::clicked, this, &ExportContactsWindow::moveIn);
    return part;
}

QWidget* ExportContactsWindow::buildExportList()
{
    QWidget* part = listPart(this, "Label1", QStringLiteral("Export:"), "lstOut", &m_out);
    if (m_split)
        ui::showHoldingChoice(m_out, m_split->chosen());
    connect(m_out, &QListView::clicked, this, [this] {
        m_cbtOut->setEnabled(false);
        m_cbtIn->setEnabled(true);
    });
    connect(m_out, &QListView::doubleClicked, this, [this] { move(m_out, false); });
    return part;
}

QWidget* ExportContactsWindow::buildButtons()
{
    auto* part = new QWidget(this);
    auto* h = new QHBoxLayout(part);
    h->setContentsMargins(0, 0, 0, 0);
    auto* cancel = namedButton(part, "cbtClose", QStringLiteral("Cancel"), 81);
    auto* generate = namedButton(part, "cbtExport", QStringLiteral("Generate"), 81);
    h->addStretch(1);
    h->addWidget(cancel);
    h->addWidget(generate);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(generate, &QPushButton::clicked, this, &ExportContactsWindow::generate);
    return part;
}

void ExportContactsWindow::fillExcludeList()
{
    if (!m_split)
        return;
    // Current as the window opens and as the notices keep it: a customer another workstation
    // added can be exported, once the kept contacts are in.
    ui::whenContactsIn(*m_ctx.cache, m_keep, [this] {
        ui::showHoldingChoice(m_keep, m_split->rest());
    });
}

// Moves the current customer to the other list. An item can be current without being selected, so
// both are checked; otherwise a press of the arrow could move a customer the user sees no mark on.
void ExportContactsWindow::move(QListView* from, bool reselect)
{
    const QModelIndex item = from->currentIndex();
    if (!m_split || !item.isValid() || !from->selectionModel()->isSelected(item))
        return;
    // The number is read before the division changes, because the model behind the index changes
    // with it. It comes from the model's number role and not from the shown text.
    const QString accountNo = item.data(KeptNamesModel::NumberRole).toString();
    if (accountNo.isEmpty())
        return;
    if (from == m_keep)
        m_split->choose(accountNo);
    else
        m_split->putBack(accountNo);
    // The view could otherwise keep a row that now holds another customer as its current one.
    from->clearSelection();
    from->setCurrentIndex({});
    // The rows are counted after the move: with 5 left, row 4 becomes current. The arrow stays
    // enabled, so pressing it repeatedly takes customers from the end of the list one by one.
    if (const int left = from->model()->rowCount(); reselect && left > 0)
        from->setCurrentIndex(from->model()->index(left - 1, 0));
}

void ExportContactsWindow::moveOut() { move(m_keep, true); }

void ExportContactsWindow::moveIn() { move(m_out, true); }

// Writes excludes.ini first and asks for the CSV file's name after that, so cancelling the dialog
// still leaves the exclusions saved. A failure at any step is shown and leaves the window open
// with both lists as they were.
void ExportContactsWindow::generate()
{
    // The excluded numbers, one a line.
    const QString excludes = QDir(m_ctx.paths.roaming).filePath(QStringLiteral("excludes.ini"));
    m_ctx.exportFile = excludes;
    QDir().mkpath(m_ctx.paths.roaming);
    QString why;
    // The numbers serve as lines and as labels at once, so a number that cannot be converted is
    // named by itself in the message.
    const auto kept = ansiFile(entries(m_keep), entries(m_keep), &why);
    QString failed = kept ? writeWholeFile(excludes, *kept) : why;
    if (!failed.isEmpty()) {
        reportError(kWindow, QStringLiteral("cbtExport"), 0, failed, this);
        return;
    }

    // The name carries day and minute, so exports made in different minutes get different
    // proposals; at 14:07 it ends in _14_07.csv.
    const QString proposed = QStringLiteral("Customer_") +
                             QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm")) + QStringLiteral(".csv");
    const QString path = ui::services().saveFile(this, proposed, QStringLiteral("Comma Separated Values (*.csv)"));
    // An empty path means the dialog was cancelled, which ends the export without a message.
    if (path.isEmpty() || !mayWrite(this, path))
        return;
    m_ctx.exportFile = path;
    // Comes after the dialogs, so the wait cursor covers only the reading and writing.
    ui::BusyCursor busy;
    const QStringList exported = entries(m_out);
    auto lines = exportContactsLines(*m_ctx.db, exported, m_ctx.cache ? m_ctx.cache->defaultTaxCode : QString());
    if (!lines) {
        reportError(kWindow, QStringLiteral("cbtExport"), lines.error(), this);
        return;
    }
    QStringList accounts;
    // The label is taken from the line itself, up to its first comma, so it always matches the
    // line it stands for: ABC01,Smith gives ABC01.
    for (const QString& line : *lines)
        accounts << line.section(QLatin1Char(','), 0, 0);
    const auto bytes = ansiFile(*lines, accounts, &why);
    // Only a failed conversion gets the word Account in front, since its reason begins from a
    // label; a failed write is shown as it is.
    failed = bytes ? writeWholeFile(path, *bytes) : QStringLiteral("Account ") + why;
    if (!failed.isEmpty()) {
        reportError(kWindow, QStringLiteral("cbtExport"), 0, failed, this);
        return;
    }
    // Reached only when both files are written, so a window that closes after Generate means
    // success.
    close();
}
