#include "TamsorAIApp.h"

int main(int argc, char **argv)
{
    return TamsorAIApp::run(argc, argv);
}
