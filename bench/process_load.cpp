// Share of one core that the real program takes, measured on real processes as a server and a
// player run them: a headless host idling in the lobby ("Lobby?listen -nullrhi -JIHostOnly"), the
// same host with one headless client (-nullrhi) joined, and that client itself. Each figure is the
// process's user and system CPU time over a window of wall time, read from /proc.
//
//     bench_process_load [seconds per window, default 10]
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Seconds of CPU the process used so far (user and system), from /proc/<pid>/stat.
double CpuSecondsOf(pid_t Pid) {
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    std::getline(Stat, Line);
    // Fields after the command name, which may hold spaces, in parentheses.
    std::istringstream Rest(Line.substr(Line.rfind(')') + 2));
    std::string Field;
    unsigned long long UserTicks = 0, SystemTicks = 0;
    for (int I = 3; I <= 15 && Rest >> Field; ++I) {
        if (I == 14) UserTicks = std::stoull(Field);
        if (I == 15) SystemTicks = std::stoull(Field);
    }
    return static_cast<double>(UserTicks + SystemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core the process takes over the next Seconds.
double ShareOfCore(pid_t Pid, double Seconds) {
    const double Cpu = CpuSecondsOf(Pid);
    const auto T0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
    const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    return (CpuSecondsOf(Pid) - Cpu) / Wall;
}

pid_t Spawn(const std::vector<std::string>& Args, const std::string& Log) {
    std::vector<char*> Argv;
    for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    posix_spawn_file_actions_addopen(&Files, 1, Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&Files, 1, 2);
    pid_t Pid = -1;
    if (posix_spawn(&Pid, Argv[0], &Files, nullptr, Argv.data(), environ) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&Files);
    return Pid;
}

void Stop(pid_t Pid) {
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    for (int I = 0; I < 50; ++I) {
        if (waitpid(Pid, nullptr, WNOHANG) == Pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
}

// A UDP port that was free a moment ago.
int FreeUdpPort() {
    const int S = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Len = sizeof(A);
    int Port = 7777;
    if (bind(S, reinterpret_cast<sockaddr*>(&A), sizeof(A)) == 0 &&
        getsockname(S, reinterpret_cast<sockaddr*>(&A), &Len) == 0)
        Port = ntohs(A.sin_port);
    close(S);
    return Port;
}

bool LogHas(const std::string& Log, const std::string& Text) {
    std::ifstream In(Log);
    std::stringstream All;
    All << In.rdbuf();
    return All.str().find(Text) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    const double Seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const std::filesystem::path Scratch =
        std::filesystem::temp_directory_path() / ("icebound_load_" + std::to_string(getpid()));
    std::filesystem::create_directories(Scratch);
    const std::string Port = std::to_string(FreeUdpPort());
    const std::string HostLog = (Scratch / "host.log").string(),
                      ClientLog = (Scratch / "client.log").string();

    const pid_t Host = Spawn({ICEBOUND_EXE, "Lobby?listen?Port=" + Port, "-nullrhi", "-JIHostOnly",
                              "-userdir=" + (Scratch / "host").string()},
                             HostLog);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // start-up: the arena is built once
    const double IdleHost = ShareOfCore(Host, Seconds);

    const pid_t Client = Spawn({ICEBOUND_EXE, "127.0.0.1:" + Port + "?Name=Bench", "-nullrhi",
                                "-userdir=" + (Scratch / "client").string()},
                               ClientLog);
    for (int I = 0; I < 100 && !LogHas(HostLog, "Bench waddled in."); ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool bJoined = LogHas(HostLog, "Bench waddled in.");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double ClientShare = ShareOfCore(Client, Seconds);
    const double HostWithClient = ShareOfCore(Host, Seconds);
    Stop(Client);
    Stop(Host);
    std::error_code Ignored;
    std::filesystem::remove_all(Scratch, Ignored);
    if (!bJoined) {
        std::printf("process_load: the client did not join the host\n");
        return 1;
    }
    std::printf("process_load: share of one core over %.0f s windows (goal 1 %%)\n", Seconds);
    std::printf("  headless host idle in the lobby:      %.2f %%\n", IdleHost * 100.0);
    std::printf("  headless host with one client joined: %.2f %%\n", HostWithClient * 100.0);
    std::printf("  headless client (-nullrhi) in the lobby: %.2f %%\n", ClientShare * 100.0);
    return 0;
}
