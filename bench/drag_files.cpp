// The other program of a drop benchmark (bench/tray_drop.sh): the tests' drag source, a window
// over the lower part of the screen that drags the files named on its command line when pressed.
//
//   drag_files --drag-source <path>…

#include "support/DragSourceClient.h"

int main(int argc, char** argv)
{
    if (!isDragSourceClient(argc, argv)) {
        std::fprintf(stderr, "usage: drag_files --drag-source <path>…\n");
        return 2;
    }
    return runDragSourceClient(argc, argv);
}
