/*
 * Tells edited boxes from untouched ones by comparing a box's present text with the text read back
 * after its last fill. Whatever shows a record here ends in the show that takes a Box, which
 * renews that text and copies the column into the caller's loaded row.
 */
#include "ui/RecordBoxes.h"

void RecordBoxes::add(const QString& column, Read read, Show show)
{
    Box box{column, std::move(read), std::move(show), QString()};
    box.filled = box.read();
    m_boxes.append(std::move(box));
}

void RecordBoxes::noteFilled()
{
    for (Box& box : m_boxes)
        box.filled = box.read();
}

bool RecordBoxes::changed(const QString& column) const
{
    for (const Box& box : m_boxes)
        if (box.column == column)
            return box.read() != box.filled;
    return false;
}

void RecordBoxes::show(Box& box, const RowSet& now, RowSet& loaded)
{
    box.show(now);
    // Read back, not taken from the record: a box that shows 5 as 5.00 would otherwise count as
    // changed at once.
    box.filled = box.read();
    const int from = now.column(box.column);
    const int to = loaded.column(box.column);
    if (from >= 0 && to >= 0 && !now.isEmpty() && !loaded.isEmpty())
        loaded.rows[0][to] = now.rows[0][from];
}

void RecordBoxes::show(const QString& column, const RowSet& now, RowSet& loaded)
{
    for (Box& box : m_boxes)
        if (box.column == column)
            show(box, now, loaded);
}

void RecordBoxes::showAll(const RowSet& now, RowSet& loaded)
{
    for (Box& box : m_boxes)
        show(box, now, loaded);
}

void RecordBoxes::renewUnchanged(const RowSet& now, RowSet& loaded)
{
    // Which boxes the user changed is settled before any is shown.
    QVector<Box*> unchanged;
    for (Box& box : m_boxes)
        if (box.read() == box.filled)
            unchanged.append(&box);
    for (Box* box : unchanged)
        show(*box, now, loaded);
}
