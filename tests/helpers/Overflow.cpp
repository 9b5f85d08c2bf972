// Adds the number on its command line to the largest int less one, built as the tests are that
// stop at undefined behaviour: past the largest int it must stop there, not print a wrapped number.
// The number comes from outside, so that the compiler cannot see the overflow coming.
#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int value = argc > 1 ? std::atoi(argv[1]) : 0;
    std::printf("%d\n", INT_MAX - 1 + value);
    return 0;
}
