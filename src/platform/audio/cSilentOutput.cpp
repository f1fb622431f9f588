#include "cSilentOutput.h"

#include "Clock.h"

namespace {

constexpr int kPeriodMs = 10;
constexpr qint64 kStepFrames = 4800;

} // namespace

cSilentOutput::cSilentOutput(cStreamMixer& mixer, int sampleRate, std::function<void()> beforeTick)
    : m_mixer(mixer), m_sampleRate(sampleRate), m_beforeTick(std::move(beforeTick)) {
    m_timer.setInterval(kPeriodMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &cSilentOutput::tick);
    connect(&Clock::instance(), &Clock::advanced, this, &cSilentOutput::tick);
}

void cSilentOutput::Wake(qint64 sinceMs) {
    if (!m_timer.isActive()) {
        m_lastMs = sinceMs;
        m_dueFrames = 0;
        m_remainder = 0;
        m_timer.start();
    }
    // A batch whose audio is ready starts now, not at the next tick.
    tick();
}

void cSilentOutput::Poke() {
    if (m_timer.isActive())
        tick();
}

void cSilentOutput::tick() {
    m_beforeTick();
    if (!m_timer.isActive())
        return;
    const qint64 now = Clock::monotonicMs();
    const qint64 elapsed = m_remainder + (now - m_lastMs) * m_sampleRate;
    m_lastMs = now;
    m_dueFrames += elapsed / 1000;
    m_remainder = elapsed % 1000;
    // The frame the clock has reached plays now; those still due played that much earlier.
    const OutputClock clock{m_mixer.OutputFrame() + m_dueFrames, Clock::steadyNs(), m_sampleRate};
    // At least once, also when no time has passed: what falls due at the current frame (the
    // end of a play whose last audio just came in) must not wait for the clock to move.
    do {
        const qint64 advanced = m_mixer.Advance(std::min(m_dueFrames, kStepFrames));
        m_mixer.Hear(m_mixer.OutputFrame(), clock);
        if (advanced == 0)
            break; // waiting for audio: the time is made up once it is there
        m_dueFrames -= advanced;
    } while (m_dueFrames > 0);
    if (!m_mixer.HasWork())
        m_timer.stop();
}
