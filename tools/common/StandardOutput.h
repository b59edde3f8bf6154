#pragma once
// That what a program printed reached its standard output. Standard output is buffered, so a file
// on a full disk (or a closed or broken descriptor) takes the last of it only when the program
// ends, long after its own prints looked done. Every program checks it once, as it exits: the
// buffer flushed and a copy of the descriptor closed (a file system may report a failed write only
// at the close). A failure is said on standard error, led by the program's name, with the reason,
// and a run that would have ended with 0 ends with 1 (kExitFailed) instead; one that already
// failed keeps its own exit code.
namespace velko {

// Makes the check run as the program exits (the first call counts; the command line calls it for
// every program, before anything is opened). `program` names the program in the message. A
// standard stream the program was started without is held on /dev/null first, so that no file the
// program opens takes its place: standard output so that every write to it fails (EBADF), said at
// the end as a failed output is.
void CheckStandardOutputAtExit(const char* program);

// Flushes standard output now, for a program that prints as it goes. False when it failed; the
// reason is kept for the check at the end (the C library keeps none once its buffer is dropped).
bool FlushStandardOutput();

// Whether a write to standard output has failed so far (a program that keeps running, such as a
// server that logs each request, ends on it: what it prints is what its caller waits for).
bool StandardOutputFailed();

// Keeps the reason (an errno value) of a write to standard output that failed past the C stream's
// buffer (a program that writes its own large blocks), for the check at the end.
void NoteStandardOutputError(int error);

// The check made at once, for a process that ends without running the exit handlers (a forked
// child's _exit): says a failure and gives the exit code to end with (kExitFailed in place of
// kExitDone when the output failed, else code).
int CheckStandardOutput(int code);

} // namespace velko
