// What the benchmark programs share to run each case in a process of its
// own, so that its peak resident memory is its own: the process's peak,
// this program's path, a temporary folder, a child run with its output, and
// the median of the runs.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vpc_bench {

// The peak resident memory of this process in KiB (VmHWM, else ru_maxrss).
inline uint64_t PeakKiB() {
    uint64_t kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtoull(line + 6, nullptr, 10);
        }
        std::fclose(f);
    }
    if (kib == 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        kib = static_cast<uint64_t>(usage.ru_maxrss);
    }
    return kib;
}

inline double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// TMPDIR, or /tmp.
inline std::string TempBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
}

// The path of the running program; empty when it cannot be read.
inline std::string SelfPath() {
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return std::string();
    self[len] = 0;
    return self;
}

// Runs `args` as a child; its stdout is read into `out` when asked for.
// Fills wall time and the child's peak resident memory. True when the child
// exited with 0.
inline bool Spawn(const std::vector<std::string>& args, std::string* out, double& ms, uint64_t& peakKiB) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char chunk[512];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ms = MsSince(t0);
    peakKiB = static_cast<uint64_t>(usage.ru_maxrss);
    if (out != nullptr) *out = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Whether the file starts as a JPEG does (its SOI marker).
inline bool IsJPEG(const std::string& path) {
    unsigned char magic[2] = {0, 0};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    const bool jpeg = std::fread(magic, 1, 2, f) == 2 && magic[0] == 0xFF && magic[1] == 0xD8;
    std::fclose(f);
    return jpeg;
}

}  // namespace vpc_bench
