#pragma once

class QApplication;

// The whole run of the program: settings, connection, cached lists, windows, event loop.
int runOrvanta(QApplication& app);
