#include <cstdio>

int main()
{
    std::fputs("kivo-cli: no command\n", stderr);
    return 2;
}
