#pragma once

#include <QtGlobal>

class Database;
class QWidget;

// The printed credit note and the printed return details, each read afresh from the database,
// sent to the printer the user chooses and shown in a report window of its own that stays open
// until the user closes it (maximised, but for a credit note without item lines). A credit note or return that is not there is said to the user and no
// printer is asked for; a cancelled printer dialog shows nothing, prints nothing and says nothing;
// a failure goes to the error box.
void printCreditNote(Database& db, QWidget* parent, qint64 creditNo, bool withItems);
void printReturnDetails(Database& db, QWidget* parent, qint64 returnNo);
