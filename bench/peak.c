// Runs a command and prints its peak resident size, VmHWM in KiB, as
// /proc says it the moment the command exits: traced, it stops on its way
// out with its memory still there (PTRACE_O_TRACEEXIT). A child's
// ru_maxrss would count what this program had when it forked.
//
//   peak COMMAND [ARGUMENT]...
//
// Prints "VmHWM KIB" on standard output and ends with the command's exit
// status (1 when it could not be run or was killed).
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static long ReadHwm(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  long kib = -1;
  if (!f) return -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kib = strtol(line + 6, NULL, 10);
  fclose(f);
  return kib;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: peak COMMAND [ARGUMENT]...\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status;
  // The stop at the exec.
  if (waitpid(pid, &status, 0) < 0 || !WIFSTOPPED(status)) return 1;
  ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
  ptrace(PTRACE_CONT, pid, NULL, NULL);
  long hwm = -1;
  for (;;) {
    if (waitpid(pid, &status, 0) < 0) return 1;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    int deliver = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
      hwm = ReadHwm(pid);
    else if (WSTOPSIG(status) != SIGTRAP)
      deliver = WSTOPSIG(status);
    ptrace(PTRACE_CONT, pid, NULL, (void*)(long)deliver);
  }
  if (hwm < 0) return 1;
  printf("VmHWM %ld\n", hwm);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
