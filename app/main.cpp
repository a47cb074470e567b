#include <malloc.h>

#include "engine/app/App.h"

int main(int argc, char** argv) {
    // Large blocks (file contents, generated meshes and images, the driver's buffers) get
    // pages of their own that go back to the system when freed. glibc's default raises this
    // threshold each time such a block is freed, and the large blocks after it then leave
    // holes in the heap that stay resident.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return wf::RunApp(argc, argv);
}
