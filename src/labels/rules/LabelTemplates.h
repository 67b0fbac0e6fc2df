#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Database;

// Label templates and label sizes, kept as rows of the settings table in the layout existing
// databases hold (this store is the only code that knows it):
//   'Template'    / template / Null          the template exists
//   'LabelSize'   / template / size name     the size it is drawn for
//   'BarcodeSize' / template / points        the designer's barcode size
//   'LabelField'  / template / caption       one per printed field
//   template      / caption+"X", +"Y"        whole twips within one label
//   size          / BorderX, BorderY ("0.00" twips), Height, Width ("0.0" twips), Across, Down
// Twips and millimetres convert with the fixed factor 56.7.
namespace labels {

constexpr double kTwipsPerMm = 56.7;

// Nearest whole number, an exact half to the even neighbour; beyond the range of int, its end.
int roundHalfEven(double v);

// The captions the designer offers, and the one printed as a barcode.
QStringList designerCaptions();
inline QString barcodeCaption() { return QStringLiteral("Barcode"); }

// The three label sizes the designer draws, in list order.
struct BuiltInSize {
    QString name;
    int shapeWidth, shapeHeight;  // twips
    int across, down;
    int barcodePoints;
};
const QVector<BuiltInSize>& builtInSizes();
const BuiltInSize* builtInSize(const QString& name);

struct FieldPlace {
    QString caption;
    int x = 0, y = 0;  // twips within one label
};

struct LabelTemplate {
    QString name;
    QString size;
    QString barcodeSize;  // as typed
    QVector<FieldPlace> fields;
};

// A size's stored texts; an empty text is not written on save.
struct SizeSettings {
    QString borderX, borderY, height, width;  // stored twips
    QString across, down;                     // as typed
};

// Millimetres typed in the designer to the stored twips texts, and back.
QString mmToBorderText(double mm);   // "0.00"
QString mmToLengthText(double mm);   // "0.0"
QString twipsTextToMm(const QString& twips);  // whole twips / 56.7, "0.0"; "" when not a number

// Why a name cannot be a template's or a size's ("" when it can): empty, a control character,
// or (letter case aside) one of the settings Types the program reads (settingtypes::all()) or a
// label size's name.
QString nameRefusal(const QString& name, const QStringList& sizeNames);

class LabelTemplateStore {
public:
    explicit LabelTemplateStore(Database& db) : m_db(db) {}

    Result<QStringList> templateNames();
    // nullopt when the template has no 'LabelSize' row.
    Result<std::optional<LabelTemplate>> load(const QString& name);
    Result<SizeSettings> loadSize(const QString& sizeName);
    // Writes the template and its size's rows in one transaction; a field no longer in the
    // template loses its rows. Only an administrator saves. A refused name or user is a Refused
    // error carrying the reason. A second workstation saving the same template (its name in any
    // letter case) at the same moment waits for the first and then writes over it.
    Status save(const Session& user, const LabelTemplate& t, const SizeSettings& size);

private:
    Database& m_db;
};

}  // namespace labels
