#pragma once
// Work that is slow the first time a process does it, started at once on a
// thread of its own so that it overlaps the windows' creation and the first
// connection instead of following them:
// - the system's trusted root certificates, which the first HTTPS answer's
//   certificate check needs (Wine builds that store from the host's
//   certificates in every new process: some 150-200 ms here);
// - GDI+ and the image decoders, which the QR code needs once it has come.
// The thread touches only those process-wide caches, nothing of the
// program's, and ends by itself; the program's end does not wait for it.
void StartWarmUp();
