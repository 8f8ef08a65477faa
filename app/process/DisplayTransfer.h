#pragma once

namespace telvix::app {

// How repaints reach an X display: copied through its connection rather than through shared
// memory. With shared memory the toolkit waits for the display's answer before it paints again
// where it painted last (a round trip that wakes the window's thread and the toolkit's X reader
// thread once more each), which at line pace, one small repaint per frame, was about a third of
// the window's wake-ups, and under a flood held the window's thread. An operator's own setting
// stays. Call before the application object exists; no effect on other platforms.
void CopyRepaintsToTheDisplay();

}  // namespace telvix::app
