#include "render/picture.h"

// Not built yet: the start-up order keeps its place.
int showPicture(int kind) {
    (void)kind;
    return 0;
}
