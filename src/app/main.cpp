/*
 * Begins the font reading and settles the time zone before the application is made and run.
 */
#include "app/Startup.h"
#include "app/StartupAside.h"
#include "core/db/Values.h"

#include <QApplication>

int main(int argc, char** argv)
{
    startup::readFontConfigAside();
    sqlvalue::settleLocalTimeZone();
    QApplication app(argc, argv);
    return runOrvanta(app);
}
