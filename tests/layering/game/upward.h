#pragma once
// A game header that reaches up into the renderer: the layer check must refuse it.
#include "render/scene.h"
