#pragma once

#include <QtGlobal>

class Database;
class QWidget;

// The printed credit note and the printed return details, each read afresh from the database and
// sent to the printer the user chooses; the credit note is also shown in a report window (one with
// item lines maximised). A credit note or return that is not there is said to the user and no
// printer is asked for; a cancelled printer dialog shows nothing, prints nothing and says nothing;
// a failure goes to the error box.
void printCreditNote(Database& db, QWidget* parent, qint64 creditNo, bool withItems);
void printReturnDetails(Database& db, QWidget* parent, qint64 returnNo);
