// Runs a command, or two joined by a pipe, and reports what each process cost:
//   kelvo-bench-run [--out FILE] CMD ARGS... [--pipe CMD ARGS...]
// prints "measured: WALL_MS CPU_MS PEAK_KIB" on stderr, the CPU times and peaks summed over
// the processes. A child's peak (ru_maxrss) starts from what its parent held when it was
// forked, so the parent must be small: this program uses no library beyond the C runtime
// and holds nothing.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kelvo-bench-run [--out FILE] CMD ARGS... [--pipe CMD ARGS...]\n");
    return 2;
}

pid_t start(std::vector<char *> &command, int in, int out, int closeInChild) {
    command.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (in >= 0)
            dup2(in, STDIN_FILENO);
        if (out >= 0)
            dup2(out, STDOUT_FILENO);
        if (closeInChild >= 0)
            close(closeInChild);
        execvp(command[0], command.data());
        std::perror(command[0]);
        _exit(127);
    }
    return pid;
}

} // namespace

int main(int argc, char *argv[]) {
    int first = 1;
    int out = -1;
    if (argc > 2 && std::strcmp(argv[1], "--out") == 0) {
        out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) {
            std::perror(argv[2]);
            return 1;
        }
        first = 3;
    }
    std::vector<char *> head;
    std::vector<char *> tail;
    bool piped = false;
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pipe") == 0)
            piped = true;
        else
            (piped ? tail : head).push_back(argv[i]);
    }
    if (head.empty() || (piped && tail.empty()))
        return usage();

    const auto begin = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    if (piped) {
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        children.push_back(start(head, -1, fds[1], fds[0]));
        children.push_back(start(tail, fds[0], out, fds[1]));
        close(fds[0]);
        close(fds[1]);
    } else {
        children.push_back(start(head, -1, out, -1));
    }
    if (out >= 0)
        close(out);

    double cpuMs = 0;
    long peakKiB = 0;
    int failed = 0;
    for (const pid_t pid : children) {
        int status = 0;
        rusage used{};
        if (pid <= 0 || wait4(pid, &status, 0, &used) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            failed = 1;
        cpuMs += (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 +
                 (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
        peakKiB += used.ru_maxrss;
    }
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::fprintf(stderr, "measured: %.3f %.3f %ld\n", wallMs, cpuMs, peakKiB);
    return failed;
}
