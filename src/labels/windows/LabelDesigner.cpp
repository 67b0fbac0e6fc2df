/*
 * Lets a user arrange a label on screen: choose a template or a size, place field boxes on a small
 * picture of the label, then save the layout or print a sheet of it. The caption at position i of
 * m_captions, the box m_boxes[i] and row i of the list on screen describe one field, so adding,
 * removing and loading change the three together. A size has to be chosen before fields are added,
 * since box widths come from it. Places are pixels on screen and twips in templates and on the
 * printed sheet, converted through kTwipsPerPixel.
 */
#include "labels/windows/LabelDesigner.h"

#include "core/Money.h"
#include "core/db/Database.h"
#include "labels/rules/LabelTemplates.h"
#include "labels/rules/SheetLabels.h"
#include "labels/rules/SheetNumbers.h"
#include "labels/windows/LabelWindows.h"
#include "report/Labels.h"
#include "report/Output.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeyCombo.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace labels;

namespace {

const QString kWindow = QStringLiteral("frmLabelDesigner");

// A number typed into a box, read in the user's locale like every number box; nullopt when the
// box holds none.
std::optional<double> number(const QLineEdit* box)
{
    const MaybeMoney n = numbox::read(box->text().trimmed());
    return n ? std::optional<double>(n->toDouble()) : std::nullopt;
}

// Millimetres as the boxes show them: one place, in the user's locale ("63,5" in German).
QString mmBoxText(double mm) { return numbox::text(Money::fromDouble(mm).value_or(Money()), numbox::Form::OnePlace); }
// A size's stored twips as millimetres in a box; "" when the stored text is no number.
QString storedTwipsBoxText(const QString& twips)
{
    // The stored text uses a decimal point whatever the user's language, so it is parsed in the C
    // locale and formatted for the user's afterwards.
    const MaybeMoney mm = Money::parse(twipsTextToMm(twips), QLocale::c());
    return mm ? numbox::text(*mm, numbox::Form::OnePlace) : QString();
}

// An empty or unreadable box counts as 0 here, while save() keeps the difference. Rounding comes
// after the multiplication, so the decimal place of a value like 63.5 mm still counts.
int wholeTwipsOf(const QLineEdit* box) { return roundHalfEven(number(box).value_or(0) * kTwipsPerMm); }
int wholeOf(const QLineEdit* box) { return roundHalfEven(number(box).value_or(0)); }

}  // namespace

// The build methods create the widgets the rest of the class works on, so fillLists() comes last:
// it reads and fills both combo boxes.
LabelDesigner::LabelDesigner(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(kLabelDesignerName);
    setWindowTitle(QStringLiteral("Label Designer"));
    // The dialog deletes itself when closed, so it must be created with new, and a pointer kept
    // elsewhere is dangling after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* left = new QVBoxLayout;
    left->addWidget(buildTemplateChoice());
    left->addWidget(buildFields());
    left->addWidget(buildDimensions());
    left->addStretch(1);
    // The picture of a label at the top, the buttons at the foot of the window.
    auto* right = new QVBoxLayout;
    right->addWidget(buildPreview(), 0, Qt::AlignTop);
    right->addStretch(1);
    right->addWidget(buildButtons());
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    fillLists();
}

QWidget* LabelDesigner::buildTemplateChoice()
{
    auto* box = new QWidget(this);
    auto* l = new QFormLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    m_template = new KeyCombo(box, m_ctx.db);
    m_template->setObjectName("cboTemplate");
    m_template->setEditable(true);
    // The activated signal answers the user's choice and not a change made in code, so fillLists()
    // and loadTemplate() can set the text and index without loading a template again.
    connect(m_template, &QComboBox::activated, this, [this](int) { loadTemplate(m_template->currentText()); });
    l->addRow(QStringLiteral("Label Template:"), m_template);
    m_size = new QComboBox(box);
    m_size->setObjectName("cboLabelSize");
    connect(m_size, &QComboBox::activated, this, &LabelDesigner::chooseSize);
    l->addRow(QStringLiteral("Label Size:"), m_size);
    return box;
}

QWidget* LabelDesigner::buildFields()
{
    auto* frame = new QGroupBox(QStringLiteral("Printed Fields:"), this);
    auto* l = new QVBoxLayout(frame);
    auto* row = new QHBoxLayout;
    m_field = new QComboBox(frame);
    m_field->setObjectName("cboField");
    m_field->addItems(designerCaptions());
    m_field->setCurrentIndex(-1);
    auto* add = namedButton(frame, "cbtAdd", QStringLiteral("Add"));
    auto* remove = namedButton(frame, "cbtRemove", QStringLiteral("Remove"));
    connect(add, &QPushButton::clicked, this, [this] { addField(m_field->currentText()); });
    // With no row selected currentRow() is -1, which removeField() ignores.
    connect(remove, &QPushButton::clicked, this, [this] { removeField(m_list->currentRow()); });
    row->addWidget(m_field, 1);
    row->addWidget(add);
    row->addWidget(remove);
    l->addLayout(row);
    m_list = new QListWidget(frame);
    m_list->setObjectName("lstFields");
    m_list->setMaximumHeight(110);
    l->addWidget(m_list);
    return frame;
}

QWidget* LabelDesigner::buildDimensions()
{
    auto* frame = new QGroupBox(QStringLiteral("Dimensions in millimeters:"), this);
    auto* l = new QGridLayout(frame);
    // Two to a row where they go together (left and top, width and height, across and down),
    // each as wide as its five characters.
    auto box = [&](const char* name, const QString& caption, int row, int column) {
        QLineEdit* e = namedBox(frame, name);
        e->setMaxLength(5);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
        // The caption takes the given grid column and the box the next one, so columns 0 and 2 put
        // the boxes in 1 and 3.
        l->addWidget(new QLabel(caption, frame), row, column);
        l->addWidget(e, row, column + 1);
        return e;
    };
    m_left = box("txtLeftBorder", QStringLiteral("Left Offset:"), 0, 0);
    m_top = box("txtTopBorder", QStringLiteral("Top Offset:"), 0, 2);
    m_width = box("txtLabelW", QStringLiteral("Width:"), 1, 0);
    m_height = box("txtLabelH", QStringLiteral("Height:"), 1, 2);
    m_across = box("txtAcross", QStringLiteral("No. Across:"), 2, 0);
    m_down = box("txtDown", QStringLiteral("No. Down:"), 2, 2);
    m_barsize = namedBox(frame, "txtBarsize");
    m_barsize->setMaxLength(5);
    // Takes over the width set for the other boxes, so m_left must have been made before this.
    m_barsize->setFixedWidth(m_left->width());
    l->addWidget(new QLabel(QStringLiteral("Barcode Fontsize in Points:"), frame), 3, 0, 1, 3);
    l->addWidget(m_barsize, 3, 3);
    m_left->setText(QStringLiteral("0"));
    m_top->setText(QStringLiteral("0"));
    return frame;
}

QWidget* LabelDesigner::buildPreview()
{
    m_preview = new QWidget(this);
    m_preview->setObjectName("fraContainer");
    m_preview->setFixedSize(3615 / kTwipsPerPixel, 3735 / kTwipsPerPixel);
    m_preview->setAutoFillBackground(true);
    m_label = new QWidget(m_preview);
    m_label->setObjectName("labelShp");
    m_label->setStyleSheet(QStringLiteral("#labelShp { background: white; border: 1px solid gray; border-radius: 8px; }"));
    m_label->setAttribute(Qt::WA_StyledBackground);
    m_label->hide();
    // The boxes are made once, hidden, and reused for whatever fields the label gets. Their first
    // places step down by 240 twips: box 0 at 2040, box 1 at 2280, box 2 at 2520.
    for (int i = 0; i < kMaxFields; ++i) {
        QLineEdit* b = namedBox(m_preview, "txtText", true);
        b->setObjectName(QStringLiteral("txtText%1").arg(i));
        b->setGeometry(120 / kTwipsPerPixel, (2040 + 240 * i) / kTwipsPerPixel, 975 / kTwipsPerPixel, 285 / kTwipsPerPixel);
        b->setText(QStringLiteral("Text1"));
        b->installEventFilter(this);
        // Return ends the typing that a double click began; read-only again, the box can be
        // dragged.
        connect(b, &QLineEdit::returnPressed, b, [b] { b->setReadOnly(true); });
        b->hide();
        m_boxes[i] = b;
    }
    return m_preview;
}

QWidget* LabelDesigner::buildButtons()
{
    auto* box = new QWidget(this);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    m_save = namedButton(box, "cbtSave", QStringLiteral("Save"));
    auto* print = namedButton(box, "cbtTestPrint", QStringLiteral("Print"));
    auto* close = namedButton(box, "cbtClose", QStringLiteral("Close"));
    connect(m_save, &QPushButton::clicked, this, &LabelDesigner::save);
    connect(print, &QPushButton::clicked, this, &LabelDesigner::printSheet);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Hiding the button is for the eye; canSave() tests the same flag again before anything is
    // written.
    m_save->setVisible(m_ctx.session.adminUser);
    l->addWidget(m_save);
    l->addWidget(print);
    l->addStretch(1);
    l->addWidget(close);
    return box;
}

// Reads the template names afresh, at the start and after each successful save, and keeps what
// stands in the template box. If the names cannot be read, the list stays empty but the typed text
// is still put back.
void LabelDesigner::fillLists()
{
    const QString typed = m_template->currentText();
    m_template->clear();
    auto names = LabelTemplateStore(*m_ctx.db).templateNames();
    if (!names) {
        reportError(kWindow, QStringLiteral("InitForm"), names.error(), this);
    } else {
        m_template->addItems(*names);
    }
    // Filling an empty combo box selects its first item and overwrites the text, so the selection
    // is cleared first and the typed text restored after it. The other way round the text would be
    // lost.
    m_template->setCurrentIndex(-1);
    m_template->setEditText(typed);
    // The sizes are fixed, so they are filled in once. They stand in the order of builtInSizes(),
    // and boxWidth() and chooseSize() use the combo box index directly as an index into that list;
    // sorting or adding an entry here would break both.
    if (m_size->count() == 0) {
        for (const BuiltInSize& s : builtInSizes())
            m_size->addItem(s.name);
        m_size->setCurrentIndex(-1);
    }
}

// Makes the designer show one item's own data instead of field names. The values are taken up by
// addField() through itemText(), so a box already on the label keeps its text.
void LabelDesigner::setItem(const QString& manufacturer, const QString& model, const QString& specification,
                            const QString& stockCode)
{
    m_singleItem = true;
    m_manu = manufacturer;
    m_model = model;
    m_spec = specification;
    m_stockCode = stockCode;
}

void LabelDesigner::clearItem()
{
    m_singleItem = false;
    m_manu.clear();
    m_model.clear();
    m_spec.clear();
    m_stockCode.clear();
}

// Gives the text a field's box shows and prints. Without a single item, and for a caption not
// matched here, that is the caption itself. The barcode keeps its caption in either case, because
// eventFilter() recognises the barcode box by that text.
QString LabelDesigner::itemText(const QString& caption) const
{
    if (!m_singleItem || caption == barcodeCaption())
        return caption;
    if (caption == QLatin1String("Manufacturer"))
        return m_manu;
    if (caption == QLatin1String("Model Name"))
        return m_model;
    if (caption == QLatin1String("Specification"))
        return m_spec;
    if (caption == QLatin1String("Stock Code"))
        return m_stockCode;
    return caption;
}

// Nine tenths of the chosen label's width, in pixels: a shape 3600 twips wide gives 3240 twips,
// then divided by kTwipsPerPixel. With no size chosen it is the 975 twips the boxes are created
// with.
int LabelDesigner::boxWidth() const
{
    const int i = m_size->currentIndex();
    if (i < 0)
        return 975 / kTwipsPerPixel;
    return int(builtInSizes()[i].shapeWidth * 0.9) / kTwipsPerPixel;
}

void LabelDesigner::hideFieldBoxes()
{
    for (QLineEdit* b : m_boxes)
        b->hide();
}

// Fills the boxes in layers: the built-in counts if asked for, offsets of 0, then whatever is
// stored for the size. An empty stored text leaves the earlier layer standing.
void LabelDesigner::showSizeSettings(const QString& sizeName, bool withDefaults)
{
    const BuiltInSize* s = builtInSize(sizeName);
    if (withDefaults && s) {
        m_across->setText(QString::number(s->across));
        m_down->setText(QString::number(s->down));
    }
    // Reset before the stored values are read, so the offsets of the size shown before do not stay
    // behind when this one has none or the reading fails.
    m_left->setText(QStringLiteral("0"));
    m_top->setText(QStringLiteral("0"));
    auto stored = LabelTemplateStore(*m_ctx.db).loadSize(sizeName);
    if (!stored) {
        reportError(kWindow, QStringLiteral("cboLabelSize"), stored.error(), this);
        return;
    }
    // Stored counts stand over the defaults: they are the size's for every template of it.
    if (!stored->borderX.isEmpty())
        m_left->setText(storedTwipsBoxText(stored->borderX));
    if (!stored->borderY.isEmpty())
        m_top->setText(storedTwipsBoxText(stored->borderY));
    if (!stored->across.isEmpty())
        m_across->setText(stored->across);
    if (!stored->down.isEmpty())
        m_down->setText(stored->down);
}

// Serves both the user's choice and loadTemplate(). It overwrites the dimensions and the barcode
// size, so a caller with values of its own must set them afterwards.
void LabelDesigner::chooseSize(int index)
{
    if (index < 0 || index >= builtInSizes().size())
        return;
    ui::BusyCursor busy;
    // A template's size is not yet the current one when loadTemplate() calls, and boxWidth() below
    // reads the current index.
    if (m_size->currentIndex() != index)
        m_size->setCurrentIndex(index);
    const BuiltInSize& s = builtInSizes()[index];
    m_label->setGeometry(0, 0, s.shapeWidth / kTwipsPerPixel, s.shapeHeight / kTwipsPerPixel);
    m_label->show();
    // Keeps the white label shape behind the field boxes, which are its siblings in the preview.
    m_label->lower();
    m_width->setText(mmBoxText(s.shapeWidth / kTwipsPerMm));
    m_height->setText(mmBoxText(s.shapeHeight / kTwipsPerMm));
    m_barsize->setText(QString::number(s.barcodePoints));
    showSizeSettings(s.name, true);
    // Boxes not in use are left alone; they get their width when a field is put into them.
    for (int i = 0; i < m_captions.size(); ++i)
        m_boxes[i]->resize(boxWidth(), m_boxes[i]->height());
}

// Replaces the layout on screen with a stored one. The window is changed only once the template is
// found and its size is known; a name without a template, such as one just typed for a new design,
// is passed over silently.
void LabelDesigner::loadTemplate(const QString& name)
{
    auto t = LabelTemplateStore(*m_ctx.db).load(name);
    if (!t) {
        reportError(kWindow, QStringLiteral("cboTemplate"), t.error(), this);
        return;
    }
    if (!t->has_value())
        return;
    const LabelTemplate& tpl = **t;
    // This match ignores case, so a size stored in other capitals is still found.
    const int sizeIndex = m_size->findText(tpl.size, Qt::MatchFixedString);
    if (sizeIndex < 0) {
        ui::message(this, QStringLiteral("The label size '%1' of the template '%2' is not one the designer knows.")
                              .arg(tpl.size, tpl.name),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    m_template->setEditText(tpl.name);
    // Must precede the lines below: it sets the size's own barcode points, which the template's
    // value then replaces, and the width the boxes are given.
    chooseSize(sizeIndex);
    if (!tpl.barcodeSize.isEmpty())
        m_barsize->setText(tpl.barcodeSize);
    hideFieldBoxes();
    m_list->clear();
    m_captions.clear();
    for (const FieldPlace& f : tpl.fields) {
        // There are kMaxFields boxes to show fields in; further stored fields are left out, and a
        // later save writes just those shown.
        if (m_captions.size() == kMaxFields)
            break;
        QLineEdit* b = m_boxes[m_captions.size()];
        m_captions << f.caption;
        m_list->addItem(f.caption);
        b->setText(f.caption);
        b->setReadOnly(true);
        // The whole-number division drops a remainder, and save() multiplies back, so a stored
        // place that is a multiple of kTwipsPerPixel survives loading and saving unchanged.
        b->move(f.x / kTwipsPerPixel, f.y / kTwipsPerPixel);
        b->resize(boxWidth(), b->height());
        b->show();
    }
}

// Puts a field into the next free box, which appears wherever that box last lay. A caption already
// on the label is ignored, so a field occurs once at most among those added here.
void LabelDesigner::addField(const QString& caption)
{
    if (m_size->currentIndex() < 0 || caption.isEmpty() || m_captions.contains(caption))
        return;
    if (m_captions.size() >= kMaxFields) {
        ui::message(this, QStringLiteral("A label holds at most %1 fields.").arg(kMaxFields), ui::Buttons::Ok,
                    ui::Icon::Information);
        return;
    }
    QLineEdit* b = m_boxes[m_captions.size()];
    m_captions << caption;
    b->setText(itemText(caption));
    b->setReadOnly(true);
    b->resize(boxWidth(), b->height());
    b->show();
    b->raise();
    // The list names the field; the box shows what it prints.
    m_list->addItem(caption);
}

// Closes the gap by moving the text and place of each later box one down, so the remaining fields
// stay where they are on the label. Removing field 1 of four copies box 2 into 1 and 3 into 2,
// then hides box 3.
void LabelDesigner::removeField(int index)
{
    if (index < 0 || index >= m_captions.size())
        return;
    for (int i = index; i + 1 < m_captions.size(); ++i) {
        m_boxes[i]->setText(m_boxes[i + 1]->text());
        m_boxes[i]->setGeometry(m_boxes[i + 1]->geometry());
    }
    m_boxes[m_captions.size() - 1]->hide();
    // Comes after the loop and the hiding, which both need the old number of fields.
    m_captions.removeAt(index);
    // takeItem() hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(index);
}

// Takes the place in twips, as templates hold it, not in pixels.
void LabelDesigner::moveField(int index, int x, int y)
{
    if (index < 0 || index >= m_captions.size())
        return;
    m_boxes[index]->move(x / kTwipsPerPixel, y / kTwipsPerPixel);
}

// Gives each field box two states: read-only, when the mouse drags it, and editable, when the
// mouse works as in a normal text box. Returning true keeps an event from the line edit, so a drag
// does not also select text.
bool LabelDesigner::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (box->isReadOnly()) {
            m_dragging = box;
            // Where inside the box it was gripped. Subtracting this keeps that spot under the
            // pointer: gripped at (10, 5) with the pointer at (100, 60), the box goes to (90, 55).
            m_grab = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragging == box) {
            // Measured from the screen, because a position relative to the box would shift as the
            // box itself moves.
            const QPoint p = m_preview->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            if (m_preview->rect().contains(p))
                box->move(p - m_grab);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging == box) {
            m_dragging = nullptr;
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // The first click of the pair was taken as the start of a drag, so that is dropped before
        // the box opens for typing. The barcode box stays closed, as its content is a number made
        // when printing.
        m_dragging = nullptr;
        if (box->text() != barcodeCaption())
            box->setReadOnly(false);
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool LabelDesigner::canSave() const
{
    return m_ctx.session.adminUser && m_size->currentIndex() >= 0 && !m_captions.isEmpty();
}

// Stores the layout together with the settings of its size. The store works on the texts of the
// count boxes as typed, whereas offsets and lengths are converted from millimetres first.
void LabelDesigner::save()
{
    if (!canSave())
        return;
    QString name = m_template->currentText();
    if (name.isEmpty()) {
        auto answer = ui::services().input(this, QStringLiteral("Please enter a name for this template:"),
                                           QStringLiteral("Template Name"));
        // Cancelling the question and leaving it empty both end the save with nothing written.
        if (!answer || answer->isEmpty())
            return;
        name = *answer;
        m_template->setEditText(name);
    }
    ui::BusyCursor busy;
    LabelTemplate t;
    t.name = name;
    t.size = m_size->currentText();
    t.barcodeSize = m_barsize->text();
    // The caption is stored, not the text in the box: words typed into a box or an item's data
    // affect the print and not the template.
    for (int i = 0; i < m_captions.size(); ++i)
        t.fields.append({m_captions[i], m_boxes[i]->x() * kTwipsPerPixel, m_boxes[i]->y() * kTwipsPerPixel});
    SizeSettings s;
    // An empty box gives an empty text rather than a zero, which showSizeSettings() treats as a
    // value not set.
    auto mm = [](const QLineEdit* box, QString (*format)(double)) {
        const auto n = number(box);
        return n ? format(*n) : QString();
    };
    s.borderX = mm(m_left, mmToBorderText);
    s.borderY = mm(m_top, mmToBorderText);
    s.width = mm(m_width, mmToLengthText);
    s.height = mm(m_height, mmToLengthText);
    s.across = m_across->text();
    s.down = m_down->text();
    auto done = LabelTemplateStore(*m_ctx.db).save(m_ctx.session, t, s);
    if (!done) {
        // A refusal carries a text meant for the user and is shown as a plain message; other
        // failures go through the error report.
        if (done.error().kind == DbError::Kind::Refused)
            ui::message(this, done.error().description, ui::Buttons::Ok, ui::Icon::Exclamation,
                        QStringLiteral("Template Name"));
        else
            reportError(kWindow, QStringLiteral("cbtSave"), done.error(), this);
        return;
    }
    // Brings a new name into the list; the name in the box survives the refill.
    fillLists();
}

// Prints one full sheet from what the window shows, saved or not. It needs a template name, which
// goes into the title, and at least one field.
void LabelDesigner::printSheet()
{
    if (m_template->currentText().isEmpty() || m_captions.isEmpty())
        return;
    report::LabelSheet sheet;
    sheet.title = QStringLiteral("Labels %1").arg(m_template->currentText());
    sheet.across = wholeOf(m_across);
    sheet.down = wholeOf(m_down);
    sheet.left = wholeTwipsOf(m_left);
    sheet.top = wholeTwipsOf(m_top);
    sheet.width = wholeTwipsOf(m_width);
    sheet.height = wholeTwipsOf(m_height);
    sheet.gap = kColumnGap;
    // Refused before a barcode number is made: the counts size the numbers' transaction and the
    // sheet's rows.
    switch (sheetFit(sheet.across, sheet.down, sheet.width, sheet.height)) {
    case SheetFit::NoLabels:
        ui::message(this, QStringLiteral("Please enter the number of labels across and down, each 1 or more."),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    case SheetFit::BeyondTheSheet:
        ui::message(this, beyondTheSheetMessage(sheet.across, sheet.down), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    case SheetFit::Fits:
        break;
    }
    // Three across and eight down make 24 labels, so 24 numbers and 24 rows.
    const int count = sheet.across * sheet.down;
    // An empty or unreadable barcode size counts as 0 and so prints at 8 points, the least
    // allowed.
    const int points = std::max(8, wholeOf(m_barsize));
    for (int i = 0; i < m_captions.size(); ++i) {
        // Back from pixels to twips; 240 twips are 12 points, room for one line of the 10 point
        // font.
        const QRect at(m_boxes[i]->x() * kTwipsPerPixel, m_boxes[i]->y() * kTwipsPerPixel,
                       m_boxes[i]->width() * kTwipsPerPixel, 240);
        // A point is 20 twips, so a size of 30 points gives a barcode 600 twips high. The field
        // takes its value from the column named "Number", which must match the column name given
        // to the rows below.
        if (m_captions[i] == barcodeCaption())
            sheet.label.barcode(QRect(at.x(), at.y(), at.width(), points * 20), QStringLiteral("Number"))
                .humanReadable(false);
        else
            sheet.label.text(at, m_boxes[i]->text()).font(report::font(QStringLiteral("Arial"), 10));
    }
    // Every label its own number, shared by the barcode fields of that label.
    auto numbers = [&] {
        // Held inside the lambda so that it ends before an error box or the printing starts.
        ui::BusyCursor busy;
        return newSheetNumbers(*m_ctx.db, count, QDate::currentDate());
    }();
    if (!numbers) {
        reportError(kWindow, QStringLiteral("cbtTestPrint"), numbers.error(), this);
        return;
    }
    sheet.rows.columns = {QStringLiteral("Number")};
    for (const QString& n : *numbers)
        sheet.rows.rows.append({n});
    const report::Outcome done = report::print(this, sheet);
    // A print the user cancelled is no failure and gets no message.
    if (!done.ok && !done.cancelled)
        ui::message(this, done.error, ui::Buttons::Ok, ui::Icon::Critical);
}
