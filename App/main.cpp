#include "FinishUpdate.h"
#include "TamsorAIApp.h"

#include <cstring>

int main(int argc, char **argv)
{
    // The last step of a self-update runs in a process of its own, without a window.
    if (argc > 1 && std::strcmp(argv[1], FinishUpdate::flag) == 0)
        return FinishUpdate::run(argc, argv);
    return TamsorAIApp::run(argc, argv);
}
