// edited

int main(void) {
	// Legal only as C, since new is a keyword in C++.
	int new = 1;
	printf("%d\n", new);
	return 0;
}
#include <stdio.h>
