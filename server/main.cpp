#include <cstdio>

int main()
{
    std::fputs("KorvelServer is not built yet.\n", stderr);
    return 1;
}
