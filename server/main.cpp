#include <cstdio>

int main()
{
    std::fputs("kivo-gateway: not built yet\n", stderr);
    return 2;
}
