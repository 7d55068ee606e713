/*
 * Hands the arguments to QuillhavenApp::run and returns its exit code.
 */
#include "app/QuillhavenApp.h"

int main(int argc, char* argv[])
{
    return QuillhavenApp::run(argc, argv);
}
