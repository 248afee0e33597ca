// How long a test waits for a window to be shown or to become active before
// it fails: a quiet machine takes milliseconds, one under load (a fresh root,
// two test runs at once) has taken over the toolkit's own 5 s.
#pragma once

inline constexpr int kWindowWaitMs = 60000;
