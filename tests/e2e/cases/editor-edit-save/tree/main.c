/*
 * Prints 1 and a newline, then returns 0 for success.
 */
#include <stdio.h>

int main(void) {
	int old = 1;
	printf("%d\n", old);
	return 0;
}
