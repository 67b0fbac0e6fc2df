#pragma once

#include "core/db/Values.h"

#include <QByteArray>
#include <QString>

// A UTF-8 text of a test's table of cases, with a byte-order mark in front of it kept:
// QString::fromUtf8 drops one, and a case of a mark would then try the text without it.
inline QString utf8Text(const char* s) { return s ? sqlvalue::fromStoredUtf8(s, qstrlen(s)) : QString(); }
