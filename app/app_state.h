#pragma once

// When set, the next frame shows the level intro; the level restart sets it again.
inline bool levelIntroPending = true;
