#pragma once
// Empties the message slots whose time is over.
void expireMessages();
