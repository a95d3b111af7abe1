#include <cstdio>

int main()
{
    std::fputs("Kolvat is not built yet.\n", stderr);
    return 1;
}
