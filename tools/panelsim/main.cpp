#include <cstdio>

int main()
{
    std::fputs("panelsim is not built yet.\n", stderr);
    return 1;
}
