/* The smallest useful program, for start-up: built static, it writes one line. */
#include <unistd.h>

int main(void) { return write(1, "hello\n", 6) == 6 ? 0 : 1; }
