/* The bare reference of the sound-device bench: the least a client of the sound server does to
 * play one file to a device as the engine does it. A stream opened corked with the engine's
 * latency and request size, started, fed straight from the decoder whenever the server asks.
 * Usage: bare_sound_client <wav file> <latency us> <request us>
 * Prints "cpu_ms_per_s <x> wakes_per_s <y>": the CPU time of every thread of the process and
 * their voluntary context switches, per second of audio, over the whole play as the engine's
 * is measured: from opening the file (the stream stands open, as the engine's does) until its
 * last frame has played. */
#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

static pa_threaded_mainloop* loop;
static SNDFILE* file;
static int finished;

static void fill(pa_stream* stream, size_t bytes) {
    while (!finished && bytes >= 8) {
        void* data = NULL;
        size_t size = bytes - bytes % 8;
        if (pa_stream_begin_write(stream, &data, &size) < 0)
            break;
        const sf_count_t frames = sf_readf_float(file, data, (sf_count_t)(size / 8));
        if (frames <= 0) {
            pa_stream_cancel_write(stream);
            finished = 1;
            pa_threaded_mainloop_signal(loop, 0);
            break;
        }
        pa_stream_write(stream, data, (size_t)frames * 8, NULL, 0, PA_SEEK_RELATIVE);
        bytes -= (size_t)frames * 8;
    }
}

static void requested(pa_stream* stream, size_t bytes, void* started) {
    if (*(int*)started)
        fill(stream, bytes);
}

static void changed(pa_context* context, void* unused) {
    (void)context;
    (void)unused;
    pa_threaded_mainloop_signal(loop, 0);
}

static void streamChanged(pa_stream* stream, void* unused) {
    (void)stream;
    (void)unused;
    pa_threaded_mainloop_signal(loop, 0);
}

static void drained(pa_stream* stream, int success, void* done) {
    (void)stream;
    (void)success;
    *(int*)done = 1;
    pa_threaded_mainloop_signal(loop, 0);
}

static double cpuMs(const struct rusage* usage) {
    return (double)(usage->ru_utime.tv_sec + usage->ru_stime.tv_sec) * 1e3 +
           (double)(usage->ru_utime.tv_usec + usage->ru_stime.tv_usec) / 1e3;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <wav file> <latency us> <request us>\n", argv[0]);
        return 1;
    }
    loop = pa_threaded_mainloop_new();
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "bare client");
    pa_context_set_state_callback(context, changed, NULL);
    if (pa_context_connect(context, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL) < 0)
        return 1;
    pa_threaded_mainloop_lock(loop);
    pa_threaded_mainloop_start(loop);
    while (pa_context_get_state(context) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
            fprintf(stderr, "no sound server: %s\n", pa_strerror(pa_context_errno(context)));
            return 1;
        }
        pa_threaded_mainloop_wait(loop);
    }
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, 48000, 2};
    pa_stream* stream = pa_stream_new(context, "bare", &format, NULL);
    int started = 0;
    pa_stream_set_state_callback(stream, streamChanged, NULL);
    pa_stream_set_write_callback(stream, requested, &started);
    pa_buffer_attr attributes;
    attributes.maxlength = (uint32_t)-1;
    attributes.tlength = (uint32_t)pa_usec_to_bytes((pa_usec_t)atol(argv[2]), &format);
    attributes.prebuf = (uint32_t)-1;
    attributes.minreq = (uint32_t)pa_usec_to_bytes((pa_usec_t)atol(argv[3]), &format);
    attributes.fragsize = (uint32_t)-1;
    pa_stream_connect_playback(stream, NULL, &attributes,
                               PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY, NULL, NULL);
    while (pa_stream_get_state(stream) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            return 1;
        pa_threaded_mainloop_wait(loop);
    }
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    SF_INFO info = {0};
    file = sf_open(argv[1], SFM_READ, &info);
    if (!file || info.channels != 2 || info.samplerate != 48000) {
        fprintf(stderr, "%s: not a stereo file at 48000 Hz\n", argv[1]);
        return 1;
    }
    started = 1;
    fill(stream, pa_stream_writable_size(stream));
    pa_operation_unref(pa_stream_cork(stream, 0, NULL, NULL));
    while (!finished)
        pa_threaded_mainloop_wait(loop);
    int played = 0;
    pa_operation_unref(pa_stream_drain(stream, drained, &played));
    while (!played)
        pa_threaded_mainloop_wait(loop);
    getrusage(RUSAGE_SELF, &after);
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);

    const double seconds = (double)info.frames / info.samplerate;
    printf("cpu_ms_per_s %.3f wakes_per_s %.2f\n", (cpuMs(&after) - cpuMs(&before)) / seconds,
           (double)(after.ru_nvcsw - before.ru_nvcsw) / seconds);
    return 0;
}
