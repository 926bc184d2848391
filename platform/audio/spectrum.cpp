/*
 * Turns a block of interleaved samples into FFT magnitudes. fftSize decodes the request word into
 * a size, and computeFft takes that size, mixes or separates the channels, windows them and runs a
 * real transform. Transforms and their windows are built on first use and kept for the life of the
 * thread, so only the first call of a size on a thread pays for the set-up.
 */
#include "audio/spectrum.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace ondaudio {

namespace {

struct TxDeleter
{
    // av_tx_uninit clears the pointer it is given, here just the parameter's copy.
    void operator()(AVTXContext *ctx) const { av_tx_uninit(&ctx); }
};

struct Transform
{
    std::unique_ptr<AVTXContext, TxDeleter> ctx;
    av_tx_fn fn = nullptr;
    std::vector<float> window;
};

// One transform per size and thread: av_tx contexts are not shared.
Transform *transformFor(int size)
{
    thread_local std::map<int, Transform> cache;
    auto it = cache.find(size);
    if (it != cache.end())
        return &it->second;
    Transform t;
    AVTXContext *ctx = nullptr;
    float scale = 1.0f;
    // A failed set-up is not cached, so the next call tries again.
    if (av_tx_init(&ctx, &t.fn, AV_TX_FLOAT_RDFT, 0, size, &scale, 0) < 0 || !ctx)
        return nullptr;
    t.ctx.reset(ctx);
    t.window.resize(size_t(size));
    for (int i = 0; i < size; ++i)
        t.window[size_t(i)] = 0.5f * (1.0f - std::cos(2.0 * M_PI * i / (size - 1)));
    // Map nodes do not move, so the pointer stays valid when other sizes are added.
    return &cache.emplace(size, std::move(t)).first->second;
}

} // namespace

int fftSize(DWORD request)
{
    // The top bit must be set and the one below it clear. The low four bits then pick the size: 0
    // gives 256, 2 gives 1024 and 6, the largest accepted, 16384.
    if (!(request & 0x80000000u) || (request & 0x40000000u))
        return 0;
    DWORD n = request & 0x0f;
    if (n > 6)
        return 0;
    return 256 << n;
}

bool computeFft(const float *frames, int size, int chans, DWORD request, float *out)
{
    Transform *t = transformFor(size);
    if (!t)
        return false;
    const bool individual = (request & BASS_DATA_FFT_INDIVIDUAL) && chans > 1;
    const bool window = !(request & BASS_DATA_FFT_NOWINDOW);
    const bool removeDc = (request & BASS_DATA_FFT_REMOVEDC) != 0;
    const int passes = individual ? chans : 1;
    // av_tx wants aligned buffers with room for size/2+1 complex outputs.
    float *in = static_cast<float *>(av_malloc(sizeof(float) * size_t(size + 2)));
    float *spec = static_cast<float *>(av_malloc(sizeof(float) * size_t(size + 2)));
    if (!in || !spec) {
        // av_free accepts null, so this covers either allocation failing.
        av_free(in);
        av_free(spec);
        return false;
    }
    // Normalised so that a sine of amplitude A gives about A/2 in its bin
    // with the Hann window (whose coherent gain is 1/2).
    const float norm = window ? 2.0f / float(size) : 1.0f / float(size);
    for (int p = 0; p < passes; ++p) {
        double mean = 0.0;
        for (int i = 0; i < size; ++i) {
            float v;
            if (individual) {
                v = frames[size_t(i) * chans + p];
            } else {
                v = 0.0f;
                for (int c = 0; c < chans; ++c)
                    v += frames[size_t(i) * chans + c];
                v /= float(chans);
            }
            in[i] = v;
            mean += v;
        }
        // The mean is taken before windowing; the window would change it and smear the offset into
        // the lowest bins.
        mean /= size;
        for (int i = 0; i < size; ++i) {
            float v = removeDc ? in[i] - float(mean) : in[i];
            in[i] = window ? v * t->window[size_t(i)] : v;
        }
        t->fn(t->ctx.get(), spec, in, sizeof(float));
        // The transform yields size/2+1 bins; the last one, at half the sample rate, is left out.
        for (int k = 0; k < size / 2; ++k) {
            float re = spec[2 * k], im = spec[2 * k + 1];
            float mag = std::sqrt(re * re + im * im) * norm;
            if (individual)
                out[size_t(k) * chans + p] = mag;
            else
                out[k] = mag;
        }
    }
    av_free(in);
    av_free(spec);
    return true;
}

} // namespace ondaudio
