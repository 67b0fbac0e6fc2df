#pragma once

#include "core/db/Database.h"

#include <QString>
#include <functional>
#include <memory>

// Opens `target` as Database::open does, for a test. A server that did not let the session in
// within the program's own bound (kConnectBoundSeconds: the test server short of processor time
// on a busy machine) is asked again, each time said through `say` (the test's log when none is
// given), for as long as the test's supervisor lets a test wait (ORVANTA_TEST_TIMEOUT); any other
// failure is given back at once, in its own words.
std::unique_ptr<Database> openWaitingForTheServer(const ConnectionTarget& target, DbError* error, bool create = false,
                                                  const std::function<void(const QString&)>& say = {});
