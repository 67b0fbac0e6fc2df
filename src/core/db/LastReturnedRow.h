#pragma once

#include <QString>

// What an upgrade writes into invoice_items.Last_Returned_Row for an invoice row written before the
// column was kept. The program writes it as the sale bills the unit: the newest returned row of the
// unit at that moment (stock/rules/StockMovements), which every reader compares with a returned
// row's id (returns::billedAfterRow): the rows at or below it were booked before the billing, the
// rows above it after. An earlier version kept only that row's return (Return_No). Where the
// return is kept, its row of the unit is the value. Where it has been deleted since, its row went
// with it, and the value stands between the unit's kept rows at the place the billing took among
// them, as far as the kept rows tell it:
//   - proven booked before the billing: a row on the return an earlier billing of the unit named
//     (that billing saw it), and a row on a return of the sale itself at nothing where the sale
//     billed a price (once billed, the sale gives its price to every row booked against it);
//   - proven booked after the billing: a row on a return of the sale itself at a price;
//   - anything else cannot be told from the rows. A row of the sale's own return at nothing where
//     the sale billed nothing is taken as booked after it, so that no unit goes onto two returns of
//     a sale while one holds it; any other row as booked before it, so that the sale counts as the
//     one that sold the unit after it when the unit's last return named nobody.
// One value answers both readers: which rows of the sale's returns took back its billing, and
// whether the sale billed the unit after its newest returned row.
namespace schema::lastreturned {

// The statement of the step that adds the column: every row that names a return gets that
// return's row of the unit; where the return was deleted, the row the kept rows place the billing
// after (none: Null, the billing came before every kept row).
QString fillStatement();

// The statement of the step that mends what an earlier fill guessed on books it upgraded: a row
// whose named return holds no row of the unit, and whose value is Null or a row of another return,
// was guessed. A guess the kept rows contradict (a row proven before the billing above it, or one
// proven after it at or below it) is replaced by the value the fill gives; a guess they cannot
// tell from the truth stays. Where the named return is kept without a row of the unit, the unit had
// no returned row when the sale billed it: Null.
QString mendStatement();

// The statement of the step that replaces every guess the mend above kept (the same rows) by what
// the kept rows tell: a row proven after the billing stands after it, and any other row before it,
// as the fill places them. Only a row of the sale's own return at nothing, where the sale billed
// nothing, keeps the side the guess gave it: the rows cannot tell that one, and what an earlier
// upgrade chose for it is what that office has worked with since.
QString replaceGuessesStatement();

}  // namespace schema::lastreturned
