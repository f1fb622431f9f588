// Preloaded into the processes of the LOG GO bench (LD_PRELOAD), it notes when each leg of a
// start happened, without changing what the process does: the calls it watches go on to the
// real ones unchanged. Each record is one line of the file named by LOGGO_LEGS, on the steady
// clock every process of the machine shares, with the calling thread's time on a CPU and its
// time waiting for one so far (nanoseconds, as the scheduler counts them):
//   got|sent <ns> <tid> <run> <wait> <local> <peer>   a socket read or sent a "LOG GO" line
//   lock <ns> <tid> <run> <wait> <acquired ns>         the main thread handed work to the sound
//                                                      server client's thread (after a got)
//   cork <ns> <tid> <run> <wait> <corked>              a stream was corked or uncorked
//   sink <ptr> <name>                                  the sound server made a sink
//   suspend <ns> <tid> <run> <wait> <ptr> <suspended>  the server suspended or resumed a sink
//   render <ns> <tid> <run> <wait> <ptr>               a sink rendered again after a pause
//   loud <ns> <tid> <run> <wait> <ptr>                 a sink rendered sound after silence
//   quiet <ns> <tid> <run> <wait> <ptr>                a sink rendered silence after sound
//   write <ns> <tid> <run> <wait> <bytes>              a stream was written (after a got)
//   asked <ns> <tid> <run> <wait> <bytes>              the server's request for audio reached
//                                                      the stream's write callback (after a got)
//   request|underflow <ns> <tid> <run> <wait>          the server asked a client for audio, or
//                                                      told it its stream ran dry
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// A sink that rendered nothing for this long had paused (suspended, or had nothing to play).
#define RENDER_PAUSE_NS 20000000LL
// What the main thread hands the client's thread this long after a LOG GO is its start.
#define LOCK_WINDOW_NS 1000000000LL
#define MAX_SINKS 32

static const char kLine[] = "LOG GO";

static int traceFd = -2;
static pthread_once_t traceOnce = PTHREAD_ONCE_INIT;
static _Atomic long long lastGotNs;

typedef ssize_t (*ReadFn)(int, void*, size_t);
typedef ssize_t (*WriteFn)(int, const void*, size_t);

static void* real(const char* name, void* _Atomic* cache) {
    void* found = atomic_load(cache);
    if (!found) {
        found = dlsym(RTLD_NEXT, name);
        atomic_store(cache, found);
    }
    return found;
}
// The definition this file stands in for, of a function of the same name.
#define REAL(name)                                                                                 \
    static void* _Atomic name##Cache;                                                              \
    __typeof__(&name) real_##name = (__typeof__(&name))real(#name, &name##Cache)

static long long nowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void openTrace(void) {
    const char* path = getenv("LOGGO_LEGS");
    traceFd = path ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
}

static int tid(void) {
    return (int)syscall(SYS_gettid);
}

// The thread's time on a CPU and waiting for one so far.
static void schedstat(long long* run, long long* wait) {
    *run = *wait = -1;
    const int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char text[96];
    static void* _Atomic readCache;
    const ReadFn readFn = (ReadFn)real("read", &readCache);
    const ssize_t got = readFn(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0)
        return;
    text[got] = '\0';
    sscanf(text, "%lld %lld", run, wait);
}

// One record: the kind, the moment, the thread and its figures, then what follows.
static void note(const char* kind, long long ns, const char* rest) {
    pthread_once(&traceOnce, openTrace);
    if (traceFd < 0)
        return;
    long long run, wait;
    schedstat(&run, &wait);
    char line[256];
    const int length =
        snprintf(line, sizeof line, "%s %lld %d %lld %lld %s\n", kind, ns, tid(), run, wait, rest);
    static void* _Atomic writeCache;
    const WriteFn writeFn = (WriteFn)real("write", &writeCache);
    if (length > 0 && length < (int)sizeof line)
        (void)writeFn(traceFd, line, (size_t)length);
}

static void addressText(const struct sockaddr_storage* address, char* text, size_t size) {
    char host[INET6_ADDRSTRLEN] = "?";
    unsigned port = 0;
    if (address->ss_family == AF_INET) {
        const struct sockaddr_in* in = (const struct sockaddr_in*)address;
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    }
    snprintf(text, size, "%s:%u", host, port);
}

// A LOG GO line went through a socket.
static void noteLine(const char* kind, int fd, const void* data, ssize_t bytes) {
    if (bytes <= 0 || !memmem(data, (size_t)bytes, kLine, sizeof kLine - 1))
        return;
    const long long ns = nowNs();
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
        return;
    struct sockaddr_storage local, peer;
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    memset(&local, 0, sizeof local);
    memset(&peer, 0, sizeof peer);
    getsockname(fd, (struct sockaddr*)&local, &localSize);
    getpeername(fd, (struct sockaddr*)&peer, &peerSize);
    char localText[64], peerText[64], rest[160];
    addressText(&local, localText, sizeof localText);
    addressText(&peer, peerText, sizeof peerText);
    snprintf(rest, sizeof rest, "%s %s", localText, peerText);
    if (kind[0] == 'g')
        atomic_store(&lastGotNs, ns);
    note(kind, ns, rest);
}

ssize_t recv(int fd, void* data, size_t size, int flags) {
    REAL(recv);
    const ssize_t got = real_recv(fd, data, size, flags);
    noteLine("got", fd, data, got);
    return got;
}

ssize_t read(int fd, void* data, size_t size) {
    REAL(read);
    const ssize_t got = real_read(fd, data, size);
    noteLine("got", fd, data, got);
    return got;
}

ssize_t send(int fd, const void* data, size_t size, int flags) {
    REAL(send);
    const ssize_t sent = real_send(fd, data, size, flags);
    noteLine("sent", fd, data, sent);
    return sent;
}

ssize_t write(int fd, const void* data, size_t size) {
    REAL(write);
    const ssize_t sent = real_write(fd, data, size);
    if (fd != traceFd)
        noteLine("sent", fd, data, sent);
    return sent;
}

// The sound server client's interface, as far as it is watched here.
typedef struct pa_threaded_mainloop pa_threaded_mainloop;
typedef struct pa_stream pa_stream;
typedef struct pa_operation pa_operation;
typedef void (*pa_stream_success_cb_t)(pa_stream*, int, void*);

void pa_threaded_mainloop_lock(pa_threaded_mainloop* loop) {
    REAL(pa_threaded_mainloop_lock);
    const long long askedNs = nowNs();
    real_pa_threaded_mainloop_lock(loop);
    const long long got = atomic_load(&lastGotNs);
    if (got == 0 || askedNs - got > LOCK_WINDOW_NS || tid() != getpid())
        return;
    char rest[32];
    snprintf(rest, sizeof rest, "%lld", nowNs());
    note("lock", askedNs, rest);
}

// Within the window after a LOG GO: the steps of a start past its first write.
static bool afterGot(void) {
    const long long got = atomic_load(&lastGotNs);
    return got != 0 && nowNs() - got <= LOCK_WINDOW_NS;
}

static void noteBytes(const char* kind, size_t bytes) {
    if (!afterGot())
        return;
    char rest[32];
    snprintf(rest, sizeof rest, "%zu", bytes);
    note(kind, nowNs(), rest);
}

typedef enum pa_seek_mode { PA_SEEK_RELATIVE_ } pa_seek_mode_t;
typedef void (*pa_free_cb_t)(void*);
int pa_stream_write(pa_stream* stream, const void* data, size_t bytes, pa_free_cb_t freed,
                    int64_t offset, pa_seek_mode_t seek) {
    REAL(pa_stream_write);
    noteBytes("write", bytes);
    return real_pa_stream_write(stream, data, bytes, freed, offset, seek);
}

// The stream's own write callback, called through one that notes the request first.
typedef void (*pa_stream_request_cb_t)(pa_stream*, size_t, void*);
#define MAX_STREAMS 16
struct WriteCallback {
    pa_stream* _Atomic stream;
    pa_stream_request_cb_t callback;
    void* userdata;
};
static struct WriteCallback writeCallbacks[MAX_STREAMS];

static void requested(pa_stream* stream, size_t bytes, void* slot) {
    const struct WriteCallback* callback = slot;
    noteBytes("asked", bytes);
    callback->callback(stream, bytes, callback->userdata);
}

void pa_stream_set_write_callback(pa_stream* stream, pa_stream_request_cb_t callback,
                                  void* userdata) {
    REAL(pa_stream_set_write_callback);
    for (int n = 0; callback && n < MAX_STREAMS; ++n) {
        pa_stream* expected = NULL;
        if (atomic_load(&writeCallbacks[n].stream) == stream ||
            atomic_compare_exchange_strong(&writeCallbacks[n].stream, &expected, stream)) {
            writeCallbacks[n].callback = callback;
            writeCallbacks[n].userdata = userdata;
            real_pa_stream_set_write_callback(stream, requested, &writeCallbacks[n]);
            return;
        }
    }
    real_pa_stream_set_write_callback(stream, callback, userdata);
}

pa_operation* pa_stream_cork(pa_stream* stream, int corked, pa_stream_success_cb_t done,
                             void* userdata) {
    REAL(pa_stream_cork);
    note("cork", nowNs(), corked ? "1" : "0");
    return real_pa_stream_cork(stream, corked, done, userdata);
}

// The sound server's own, as its sink modules call them.
typedef struct pa_sink pa_sink;
typedef struct pa_sink_new_data pa_sink_new_data;
typedef struct pa_core pa_core;
typedef struct pa_memblock pa_memblock;
typedef struct {
    pa_memblock* memblock;
    size_t index;
    size_t length;
} pa_memchunk;
void* pa_memblock_acquire(pa_memblock* block);
void pa_memblock_release(pa_memblock* block);

static __thread char newSinkName[64];

struct SinkRendering {
    pa_sink* _Atomic sink;
    long long lastNs;
    bool loud;
};
static struct SinkRendering renderings[MAX_SINKS];

void pa_sink_new_data_set_name(pa_sink_new_data* data, const char* name) {
    REAL(pa_sink_new_data_set_name);
    snprintf(newSinkName, sizeof newSinkName, "%s", name ? name : "?");
    real_pa_sink_new_data_set_name(data, name);
}

pa_sink* pa_sink_new(pa_core* core, pa_sink_new_data* data, int flags) {
    REAL(pa_sink_new);
    pa_sink* sink = real_pa_sink_new(core, data, flags);
    pthread_once(&traceOnce, openTrace);
    if (sink && traceFd >= 0)
        dprintf(traceFd, "sink %p %s\n", (void*)sink, newSinkName);
    return sink;
}

int pa_sink_suspend(pa_sink* sink, bool suspend, int cause) {
    REAL(pa_sink_suspend);
    char rest[48];
    snprintf(rest, sizeof rest, "%p %d", (void*)sink, suspend ? 1 : 0);
    note("suspend", nowNs(), rest);
    return real_pa_sink_suspend(sink, suspend, cause);
}

// Each sink renders on a thread of its own: its slot is that thread's alone once taken.
static struct SinkRendering* renderingOf(pa_sink* sink) {
    for (int n = 0; n < MAX_SINKS; ++n) {
        pa_sink* expected = NULL;
        if (atomic_load(&renderings[n].sink) == sink ||
            atomic_compare_exchange_strong(&renderings[n].sink, &expected, sink))
            return &renderings[n];
    }
    return NULL;
}

static bool loudChunk(const pa_memchunk* chunk) {
    REAL(pa_memblock_acquire);
    REAL(pa_memblock_release);
    if (!chunk->memblock || chunk->length == 0)
        return false;
    const unsigned char* bytes = (const unsigned char*)real_pa_memblock_acquire(chunk->memblock);
    bool loud = false;
    for (size_t n = chunk->index; n < chunk->index + chunk->length && !loud; ++n)
        loud = bytes[n] != 0;
    real_pa_memblock_release(chunk->memblock);
    return loud;
}

void pa_sink_render(pa_sink* sink, size_t length, pa_memchunk* result) {
    REAL(pa_sink_render);
    const long long ns = nowNs();
    real_pa_sink_render(sink, length, result);
    struct SinkRendering* rendering = renderingOf(sink);
    if (!rendering)
        return;
    char rest[32];
    snprintf(rest, sizeof rest, "%p", (void*)sink);
    if (ns - rendering->lastNs > RENDER_PAUSE_NS) {
        note("render", ns, rest);
        rendering->loud = false;
    }
    rendering->lastNs = ns;
    const bool loud = loudChunk(result);
    if (loud && !rendering->loud)
        note("loud", ns, rest);
    else if (!loud && rendering->loud)
        note("quiet", ns, rest);
    rendering->loud = loud;
}

// The server's messages to its clients, as far as a start's requests for audio go: the command
// is the tag structure's first value ('L' and a big-endian 32-bit number).
typedef struct pa_pstream pa_pstream;
typedef struct pa_tagstruct pa_tagstruct;
const uint8_t* pa_tagstruct_data(pa_tagstruct* tags, size_t* length);
enum { kCommandRequest = 61, kCommandUnderflow = 63 };

static void noteCommand(pa_tagstruct* tags) {
    REAL(pa_tagstruct_data);
    size_t length = 0;
    const uint8_t* data = real_pa_tagstruct_data(tags, &length);
    if (!data || length < 5 || data[0] != 'L')
        return;
    const uint32_t command =
        (uint32_t)data[1] << 24 | (uint32_t)data[2] << 16 | (uint32_t)data[3] << 8 | data[4];
    if (command == kCommandRequest)
        note("request", nowNs(), "");
    else if (command == kCommandUnderflow)
        note("underflow", nowNs(), "");
}

void pa_pstream_send_tagstruct_with_creds(pa_pstream* stream, pa_tagstruct* tags,
                                          const void* credentials) {
    REAL(pa_pstream_send_tagstruct_with_creds);
    noteCommand(tags);
    real_pa_pstream_send_tagstruct_with_creds(stream, tags, credentials);
}
