// The host runner. Until the add-on's entry points exist it reports what the
// simulated host can do so far.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::printf("lantova-host: simulated host ready (base library, text encodings).\n");
    std::printf("No add-on package is built yet, so there is no session to run.\n");
    return 0;
}
