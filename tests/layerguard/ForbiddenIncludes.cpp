// A rules file that reaches for the layers above it. Each probe library builds this file with one
// case switched on (ORV_PROBE_<case>), one spelling of the include a case; none of them may
// build, as the layer check refuses every one.
#if defined(ORV_PROBE_QtWidgetsHeader)
#include <QtWidgets/QMessageBox>
#elif defined(ORV_PROBE_QtWidgetsModule)
#include <QtWidgets>
#elif defined(ORV_PROBE_QtPrintSupportHeader)
#include <QtPrintSupport/QPrinter>
#elif defined(ORV_PROBE_UiHeader)
#include "ui/UiServices.h"
#elif defined(ORV_PROBE_PathOutAndBackIn)
#include "../../src/report/Report.h"
#elif defined(ORV_PROBE_WindowsFolder)
#include "sales/windows/SalesWindows.h"
#elif defined(ORV_PROBE_NameFromAMacro)
#define ORV_SNEAKY "ui/ErrorBox.h"
#include ORV_SNEAKY
#elif defined(ORV_PROBE_AppFolder)
#include "app/AppNavigator.h"
#elif defined(ORV_PROBE_LineSplice)
#inc\
lude "app/AppNavigator.h"
#elif defined(ORV_PROBE_CommentAfterTheHash)
#/* a comment */include "ui/Navigator.h"
#elif defined(ORV_PROBE_Digraph)
%:include "app/AppNavigator.h"
#elif defined(ORV_PROBE_ThroughAnotherHeader)
#include "LooksHarmless.h"
#endif

int forbiddenIncludes() { return 0; }
