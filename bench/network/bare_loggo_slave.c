/* The bare reference of the LOG GO bench's slaves: the least a slave does to start a sound when
 * its master says so. Connected to its master over TCP, and to the sound server (the one named
 * in PULSE_SERVER, the sink named in PULSE_SINK) by a stream opened corked with the engine's
 * latency and request size, it holds the sound decoded; at "LOG GO" it writes the sound and uncorks
 * the stream at once, and at "LOG DUMP" it corks and empties the stream again. It prints "ready"
 * whenever it can start. Its threads ask for the level the program's ask for. Usage:
 * bare_loggo_slave <master address> <port> <wav file> <latency us> <request us> */
#include "bare_priority.h"

#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static pa_threaded_mainloop* loop;
static pa_stream* stream;
static float* sound;
static size_t soundBytes;
static size_t played; /* bytes of the sound written since the last LOG GO */
static int playing;

static void fill(size_t bytes) {
    const size_t rest = soundBytes - played;
    const size_t size = bytes < rest ? bytes : rest;
    if (!playing || size == 0)
        return;
    pa_stream_write(stream, (const char*)sound + played, size, NULL, 0, PA_SEEK_RELATIVE);
    played += size;
}

static void requested(pa_stream* s, size_t bytes, void* unused) {
    (void)s;
    (void)unused;
    fill(bytes);
}

static void signalled(void) {
    pa_threaded_mainloop_signal(loop, 0);
}

static void contextChanged(pa_context* context, void* unused) {
    (void)context;
    (void)unused;
    /* The server's thread asks for its level as the program's does, as it first runs. */
    static int raised;
    if (!raised) {
        raised = 1;
        bare_raise_priority("bare slave, sound server thread");
    }
    signalled();
}

static void streamChanged(pa_stream* s, void* unused) {
    (void)s;
    (void)unused;
    signalled();
}

static void done(pa_stream* s, int success, void* unused) {
    (void)s;
    (void)success;
    (void)unused;
    signalled();
}

/* Called with the loop locked. */
static void waitFor(pa_operation* operation) {
    while (operation && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    if (operation)
        pa_operation_unref(operation);
}

static void ready(void) {
    printf("ready\n");
    fflush(stdout);
}

static int loadSound(const char* path) {
    SF_INFO info;
    memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file || info.channels != 2 || info.samplerate != 48000) {
        fprintf(stderr, "%s: not a stereo file at 48000 Hz\n", path);
        return 0;
    }
    sound = malloc((size_t)info.frames * 2 * sizeof(float));
    soundBytes = (size_t)sf_readf_float(file, sound, info.frames) * 2 * sizeof(float);
    sf_close(file);
    return soundBytes > 0;
}

static int connectToMaster(const char* address, const char* port) {
    struct sockaddr_in to;
    memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)atoi(port));
    const int link = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    if (inet_pton(AF_INET, address, &to.sin_addr) != 1 ||
        connect(link, (struct sockaddr*)&to, sizeof to) != 0) {
        perror("bare slave");
        return -1;
    }
    setsockopt(link, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return link;
}

static int openStream(pa_context* context, long latencyUs, long requestUs) {
    while (pa_context_get_state(context) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            return 0;
        pa_threaded_mainloop_wait(loop);
    }
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, 48000, 2};
    stream = pa_stream_new(context, "bare slave", &format, NULL);
    pa_stream_set_state_callback(stream, streamChanged, NULL);
    pa_stream_set_write_callback(stream, requested, NULL);
    pa_buffer_attr attributes;
    attributes.maxlength = (uint32_t)-1;
    attributes.tlength = (uint32_t)pa_usec_to_bytes((pa_usec_t)latencyUs, &format);
    attributes.prebuf = (uint32_t)-1;
    attributes.minreq = (uint32_t)pa_usec_to_bytes((pa_usec_t)requestUs, &format);
    attributes.fragsize = (uint32_t)-1;
    pa_stream_connect_playback(stream, NULL, &attributes,
                               PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY, NULL, NULL);
    while (pa_stream_get_state(stream) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            return 0;
        pa_threaded_mainloop_wait(loop);
    }
    return 1;
}

static void handle(const char* line) {
    pa_threaded_mainloop_lock(loop);
    if (strncmp(line, "LOG GO", 6) == 0) {
        played = 0;
        playing = 1;
        fill(pa_stream_writable_size(stream));
        pa_operation_unref(pa_stream_cork(stream, 0, NULL, NULL));
    } else if (strncmp(line, "LOG DUMP", 8) == 0) {
        playing = 0;
        waitFor(pa_stream_cork(stream, 1, done, NULL));
        waitFor(pa_stream_flush(stream, done, NULL));
        ready();
    }
    pa_threaded_mainloop_unlock(loop);
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: %s <master address> <port> <wav file> <latency us> <request us>\n",
                argv[0]);
        return 1;
    }
    if (!loadSound(argv[3]))
        return 1;
    /* It reads the LOG GO, as the program's main thread does. */
    bare_raise_priority("bare slave, main thread");
    loop = pa_threaded_mainloop_new();
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "bare slave");
    pa_context_set_state_callback(context, contextChanged, NULL);
    if (pa_context_connect(context, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL) < 0)
        return 1;
    pa_threaded_mainloop_lock(loop);
    pa_threaded_mainloop_start(loop);
    const int opened = openStream(context, atol(argv[4]), atol(argv[5]));
    pa_threaded_mainloop_unlock(loop);
    const int link = opened ? connectToMaster(argv[1], argv[2]) : -1;
    if (link < 0) {
        fprintf(stderr, "bare slave: no stream or no master\n");
        return 1;
    }
    ready();
    char buffer[512];
    size_t held = 0;
    ssize_t got = 0;
    while ((got = recv(link, buffer + held, sizeof buffer - held, 0)) > 0) {
        held += (size_t)got;
        size_t start = 0;
        for (size_t at = 0; at < held; ++at) {
            if (buffer[at] != '\r' && buffer[at] != '\n')
                continue;
            buffer[at] = '\0';
            if (at > start)
                handle(buffer + start);
            start = at + 1;
        }
        memmove(buffer, buffer + start, held - start);
        held -= start;
        if (held == sizeof buffer)
            held = 0; /* a line too long for any command */
    }
    pa_threaded_mainloop_stop(loop);
    return 0;
}
