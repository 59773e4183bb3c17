// The word a newcomer adds, as the table's line: "mod", the remainder of a
// division, which may end the run as "/" does. It takes its place at the end
// of the table in a build of the tests only (see tests/growth).
#pragma once

// X(Id, Spelling, Pops, Pushes, Role, Literal, Pure, Ends, Variable, Converts, Result, Summary)
#define VORN_GROWTH_WORDS(X)                                                                       \
  X(Remainder, "mod", 2, 1, Value, Number, Yes, Yes, No, All, Made,                                \
    "the remainder of the one below divided by the top; an integer division by zero ends the run")
