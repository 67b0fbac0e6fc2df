#pragma once

#include "ui/Navigator.h"

#include <QDialog>
#include <QStringList>
#include <QVector>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
struct AppContext;

// What an opener keeps of its last Done (ui::SpecMemory).
using SpecMemory = ui::SpecMemory;

// The SpecBuilder dialog "specFrm": a modal dialog with one row per attribute of a stock
// category, each a box offering the values used for it so far. Done joins the filled values into
// its specification text and learns the values not known yet; Cancel (or Escape) changes nothing.
class SpecBuilder : public QDialog {
    Q_OBJECT
public:
    // Builds the rows of `category` from the cached attributes (reloaded first); with a `previous`
    // of the same category its values fill the rows.
    SpecBuilder(AppContext& ctx, const QString& category, const SpecMemory& previous, QWidget* parent = nullptr);

    // After Done: its specification text and what the opener keeps.
    QString specification() const { return m_specification; }
    SpecMemory memory() const;
    int rowCount() const { return int(m_values.size()); }

private:
    void buildRows(const QString& category, const QStringList& previous);
    void doneClicked();
    QStringList currentValues();

    AppContext& m_ctx;
    QString m_category;
    QGroupBox* m_fraCategory;
    QVector<QLabel*> m_attributes;
    QVector<QComboBox*> m_values;
    QString m_specification;
};

// Opens the builder over `owner` for `category`: "Please select a Stock Category first" (title
// "Empty Category") when the category is empty. Done answers its specification text and keeps its
// values in `memory`; Cancel answers nothing and forgets `memory`.
std::optional<QString> buildSpecification(AppContext& ctx, QWidget* owner, const QString& category, SpecMemory& memory);
