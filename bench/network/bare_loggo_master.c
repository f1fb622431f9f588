/* The bare reference of the LOG GO bench's master: the least a master does with a line, passing
 * what one connection sends on at once to every other. Listens on the address given, on a port
 * of the system's choice, and prints "port <n>" once it listens. It asks for the level the
 * program's main thread asks for. Usage: bare_loggo_master <IPv4 address> */
#include "bare_priority.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#define MAX_PEERS 32

static struct pollfd fds[1 + MAX_PEERS];
static int count = 1; /* fds[0] listens */

static void drop(int at) {
    close(fds[at].fd);
    fds[at] = fds[--count];
}

static void passOn(int from, const char* bytes, ssize_t size) {
    for (int at = 1; at < count; ++at) {
        if (at != from && send(fds[at].fd, bytes, (size_t)size, MSG_NOSIGNAL) != size)
            fprintf(stderr, "bare master: a peer did not take a line\n");
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <IPv4 address>\n", argv[0]);
        return 1;
    }
    bare_raise_priority("bare master");
    struct sockaddr_in at;
    memset(&at, 0, sizeof at);
    at.sin_family = AF_INET;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t size = sizeof at;
    if (inet_pton(AF_INET, argv[1], &at.sin_addr) != 1 ||
        bind(listener, (struct sockaddr*)&at, sizeof at) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, (struct sockaddr*)&at, &size) != 0) {
        perror("bare master");
        return 1;
    }
    printf("port %d\n", ntohs(at.sin_port));
    fflush(stdout);
    fds[0].fd = listener;
    fds[0].events = POLLIN;
    for (;;) {
        if (poll(fds, (nfds_t)count, -1) < 0)
            return 1;
        if ((fds[0].revents & POLLIN) && count < 1 + MAX_PEERS) {
            const int peer = accept(listener, NULL, NULL);
            if (peer >= 0) {
                setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                fds[count].fd = peer;
                fds[count].events = POLLIN;
                fds[count++].revents = 0;
            }
        }
        for (int peer = count - 1; peer >= 1; --peer) {
            if (!fds[peer].revents)
                continue;
            char bytes[4096];
            const ssize_t got = recv(fds[peer].fd, bytes, sizeof bytes, 0);
            if (got <= 0)
                drop(peer);
            else
                passOn(peer, bytes, got);
        }
    }
}
