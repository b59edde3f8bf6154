/* velko-bench-launch REPORT PROGRAM [ARG...]: runs PROGRAM as its child and writes the child's peak
 * resident memory to the file REPORT as "peak_kb=N" (KiB). The exit code is the child's (128 + S
 * for a child ended by signal S, 127 when it could not be run or measured).
 *
 * A process's peak resident memory, as the kernel keeps it, counts every program the process was
 * before an exec, the copy of the parent that fork made included: a program forked from a large
 * benchmark process is charged the benchmark's memory. Forked from this small program instead, it
 * is charged its own (as /usr/bin/time measures it). */
#include <errno.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: velko-bench-launch REPORT PROGRAM [ARG...]\n", stderr);
        return 127;
    }
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return 127;
    }
    FILE* report = fopen(argv[1], "w");
    if (!report) return 127;
    const int written = fprintf(report, "peak_kb=%ld\n", usage.ru_maxrss);
    if (fclose(report) != 0 || written < 0) return 127;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 127;
}
