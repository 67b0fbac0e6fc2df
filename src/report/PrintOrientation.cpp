/*
 * Sets and reads the page orientation of one printer object, translating between this namespace's
 * two values and Qt's.
 */
#include "report/PrintOrientation.h"

#include <QPageLayout>
#include <QPrinter>

namespace printing {

bool setJobOrientation(QPrinter& printer, Orientation orientation)
{
    // The result is false when the printer does not take the orientation.
    return printer.setPageOrientation(orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
}

Orientation jobOrientation(const QPrinter& printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                        : Orientation::Portrait;
}

}  // namespace printing
