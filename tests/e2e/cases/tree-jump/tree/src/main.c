/* Does nothing; from C99 on, reaching the end of main returns 0. */
int main(){}
