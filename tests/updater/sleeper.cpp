// A Windows program that only waits, copied under the names the process tests
// need; it ends by itself after a minute, so nothing outlives a failed test.
#include <windows.h>

int main()
{
    ::Sleep(60000);
    return 0;
}
