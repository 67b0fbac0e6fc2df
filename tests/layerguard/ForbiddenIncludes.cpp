// A rules file that reaches for the layers above it, each in another spelling. It must not
// compile: the layer check refuses every one of these lines before the compiler sees them.
#include <QtWidgets/QMessageBox>
#include <QtWidgets>
#include <QtPrintSupport/QPrinter>
#include "ui/UiServices.h"
#include "../../src/report/Report.h"
#include "sales/windows/SalesWindows.h"
#define ORV_SNEAKY "ui/ErrorBox.h"
#include ORV_SNEAKY

int forbiddenIncludes() { return 0; }
