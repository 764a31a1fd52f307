// The program's entry: builds the real console and runs the program.
#include "core/startup.hpp"

int main(int argc, char** argv) { return pellmar::core::Main(argc, argv); }
