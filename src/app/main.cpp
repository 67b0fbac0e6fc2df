#include "app/Startup.h"
#include "core/db/Values.h"

#include <QApplication>

int main(int argc, char** argv)
{
    sqlvalue::settleLocalTimeZone();
    QApplication app(argc, argv);
    return runOrvanta(app);
}
