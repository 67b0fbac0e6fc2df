#pragma once

// A header outside the guarded layers whose own include reaches one of them: a rules file that
// includes it reaches that layer too.
#include "ui/Navigator.h"
