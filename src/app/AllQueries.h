#pragma once

#include "core/db/NamedQuery.h"

// Every named statement of the program, gathered from each subsystem's list.
QueryList allNamedQueries();
