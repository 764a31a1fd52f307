// Holds the same lone x as a.c beside it, and is no valid C++ either.
x
