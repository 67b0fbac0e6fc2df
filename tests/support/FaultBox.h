#pragma once

#include <QString>

// The fault box the return record asks with when a unit is scanned: when it comes up, it gets
// `fault` typed and OK. Call it before the click that opens the box. An answer that finds no box
// (the scan was refused) goes with the test that armed it.
void answerFault(const QString& fault);
