#include <cstdio>

int main()
{
    std::fputs("korvel-newdb is not built yet.\n", stderr);
    return 1;
}
