#include "render/picture.h"

// Not built yet: the start-up order keeps its place.
void showPicture(int kind) { (void)kind; }
