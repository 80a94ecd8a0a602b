// What the host would otherwise do on its own when an operation fails: show
// the user a prompt about a failing device, or end the process by a signal
// when a pipe's reader has gone or a file grew past its limit.
#pragma once

namespace ranker::platform {

// From now on a failure is only ever the failed operation's result: no
// prompt, no signal.
void takeOverFailureNotifications();
// Gives back what takeOverFailureNotifications took, where the host has
// something to give back; the signals stay ignored until the process ends.
void releaseFailureNotifications();

// Puts the C runtime's standard output in binary mode, so that the bytes
// written reach it unchanged (Windows translates line ends in text mode).
void useBinaryStandardOutput();

}  // namespace ranker::platform
