#pragma once

#include <QString>

// A press on a list's row that deletes a record or changes its state acts on the record only as
// the row showed it when the user pressed. The list may not have heard of another workstation's
// work yet, may have lost the read of the row it was told of, or may owe a read of a notice that
// named no rows: the rule that writes reads the record's state under the lock it writes under and,
// where it differs from what the row showed, refuses in these words and leaves the record as it
// stands.
namespace aslisted {

// Whether the state stored now is the one the row showed: the same words once trimmed, letter
// case aside, as the database compares a status.
bool sameState(const QString& shown, const QString& stored);
// "Return No 50 was completed on another workstation. Nothing was deleted." for `record`
// "Return No 50", `nowState` 'Complete' and `nothingDone` "Nothing was deleted."; another state
// is named ("... was set to Pending on another workstation. ...").
QString changedElsewhere(const QString& record, const QString& nowState, const QString& nothingDone);
// "Return No 50 was deleted on another workstation. Nothing was deleted."
QString goneElsewhere(const QString& record, const QString& nothingDone);

}  // namespace aslisted
