#include <cstdio>

int main()
{
    std::fputs("Kestrum is not built yet.\n", stderr);
    return 1;
}
