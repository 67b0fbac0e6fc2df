#include "labels/rules/SheetLabels.h"

#include "core/db/Database.h"

namespace labels {

namespace {

// The columns a label can print; a caption names one of them, never a text of its own.
const NamedQuery StockLineFields{
    "StockBatchCheckCmd", "label fields",
    "SELECT Batch_Code, Serial_No, Stock_Code, Manufacturer, Model_Name, Model_Specification "
    "FROM stock_batch WHERE Batch_Code = ? ORDER BY id"};

Result<std::optional<QString>> stockLineText(const RowSet& line, const QString& column)
{
    const QVariant v = line.value(0, column);
    if (v.isNull())
        return std::optional<QString>(QString());
    return std::optional<QString>(v.toString());
}

DbError refused(const QString& why) { return DbError::make(0, why, DbError::Kind::Refused); }

}  // namespace

QString templateNotFoundMessage() { return QStringLiteral("Label Template not found!"); }
QString templateNotFoundTitle() { return QStringLiteral("Invalid Template"); }

QString columnForCaption(const QString& caption, bool serialForBarcode)
{
    if (caption == barcodeCaption())
        return serialForBarcode ? QStringLiteral("Serial_No") : QStringLiteral("Batch_Code");
    static const QHash<QString, QString> columns = {{QStringLiteral("Serial No"), QStringLiteral("Serial_No")},
                                                   {QStringLiteral("Stock Code"), QStringLiteral("Stock_Code")},
                                                   {QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer")},
                                                   {QStringLiteral("Model Name"), QStringLiteral("Model_Name")},
                                                   {QStringLiteral("Specification"), QStringLiteral("Model_Specification")}};
    return columns.value(caption);
}

Result<SheetLayout> stockLineSheet(Database& db, const QString& templateName, qint64 batchCode, bool serialForBarcode)
{
    LabelTemplateStore store(db);
    auto t = store.load(templateName);
    if (!t)
        return t.error();
    if (!t->has_value())
        return refused(templateNotFoundMessage());
    const LabelTemplate& tpl = **t;
    if (tpl.fields.isEmpty())
        return refused(QStringLiteral("The label template '%1' has no fields.").arg(templateName));
    auto line = db.select(StockLineFields, {batchCode});
    if (!line)
        return line.error();
    if (line->isEmpty())
        return refused(QStringLiteral("Stock line %1 was not found.").arg(batchCode));
    auto size = store.loadSize(tpl.size);
    if (!size)
        return size.error();

    SheetLayout s;
    auto whole = [](const QString& text) {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        return ok ? roundHalfEven(d) : 0;
    };
    s.borderX = whole(size->borderX);
    s.borderY = whole(size->borderY);
    s.width = whole(size->width);
    s.height = whole(size->height);
    s.across = whole(size->across);
    s.down = whole(size->down);
    if (s.across <= 0 || s.down <= 0 || s.width <= 0 || s.height <= 0)
        return refused(QStringLiteral("The label size '%1' is incomplete: please save the template again in the "
                                      "Label Designer.")
                           .arg(tpl.size));
    for (const FieldPlace& f : tpl.fields) {
        const QString column = columnForCaption(f.caption, serialForBarcode);
        if (column.isEmpty())
            return refused(QStringLiteral("The label template '%1' has a field '%2' that cannot be printed.")
                               .arg(templateName, f.caption));
        auto text = stockLineText(*line, column);
        s.fields.append(f);
        s.texts.append(**text);
        s.barcode.append(f.caption == barcodeCaption());
    }
    return s;
}

}  // namespace labels
