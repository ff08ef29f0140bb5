// The game's one program: host, standalone game or client, chosen by the command line.
#include <cstdio>

int main(int argc, char** argv) {
    std::printf("Icebound: nothing to run yet\n");
    return 0;
}
