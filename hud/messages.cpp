// Placeholder until the message slots land.
#include "hud/messages.h"
void expireMessages() {}
