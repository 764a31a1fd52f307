/*
 * Declares one function that reads a string through a const pointer and returns an int.
 */
#pragma once
int Parse(const char* s);
