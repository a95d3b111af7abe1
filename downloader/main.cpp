#include <cstdio>

int main()
{
    std::fputs("KorvelDL is not built yet.\n", stderr);
    return 1;
}
