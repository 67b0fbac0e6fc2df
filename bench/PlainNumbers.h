#pragma once

#include <clocale>

namespace bench {

// Qt's application object takes the user's locale for the C library too, so under a German one
// printf writes "0,2" and strtod stops at "0.2"'s point: the options the benchmark library reads
// and the figures a program prints for another to read are numbers written with a point. Called
// once the application object exists; the program's own windows read and write numbers through
// QLocale, which this does not touch.
inline void plainNumbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace bench
