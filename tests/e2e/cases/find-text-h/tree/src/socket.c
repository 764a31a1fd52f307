/* Opens nothing and hands its argument back unchecked, so 80 gives 80 and -1 gives -1. */
int OpenSocket(int port) { return port; }
