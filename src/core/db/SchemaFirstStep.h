#pragma once

#include "core/db/DbError.h"

class Database;

namespace schema {

// The first step of the schema: every table of the stored layout with its indexes, as written
// out in SchemaFirstStep.cpp. Its text never changes, so that a database at step 1 is the same
// whichever version of the program made it; a later change of the layout is a step of its own.
Status firstStep(Database& db);

}  // namespace schema
