// Speed of the audio file copy on what a station copies most: a 4-minute song of 44.1 kHz
// stereo WAV written as 48 kHz stereo WAV, once as it is and once normalised to 90 %. Prints
// min, median and max of the seconds of audio copied per second for each; exits 1 when a median
// misses the goal or a copy fails, 2 when it cannot measure.
#include "AudioFileFormat.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "cAudioFileWriter.h"
#include "cCopyAudioFileZPK.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double kSongSeconds = 240.0;
constexpr int kSourceRate = 44100;
constexpr int kRuns = 5;
// An import of a day's new carts (some hours of audio) must take minutes, not hours.
constexpr double kGoalTimesRealTime = 50.0;

bool writeSong(const QString& path) {
    AudioFileFormat format;
    format.SampleRate = kSourceRate;
    format.Channels = 2;
    cAudioFileWriter writer;
    if (!writer.Create(path, format))
        return false;
    std::vector<float> second(size_t(kSourceRate) * 2);
    for (int s = 0; s < int(kSongSeconds); ++s) {
        for (int f = 0; f < kSourceRate; ++f) {
            const double t = double(s) + double(f) / kSourceRate;
            const float left = float(0.3 * std::sin(2 * std::numbers::pi * 220.0 * t));
            const float right = float(0.25 * std::sin(2 * std::numbers::pi * 330.0 * t));
            second[size_t(f) * 2] = left;
            second[size_t(f) * 2 + 1] = right;
        }
        if (!writer.Write(second.data(), kSourceRate))
            return false;
    }
    return writer.Finish();
}

// Seconds of audio copied per second; nothing when the copy failed.
std::optional<double> copyOnce(const QString& source, const QString& destination, bool normalise) {
    cCopyAudioFileZPK copier;
    copier.SetNormalise(normalise);
    copier.SetNormalisePercentage(90.0f);
    std::optional<AudioFileFormat> format = AudioFileFormat::FromText("PCM 48000 16 2");
    const qint64 start = BenchSupport::steadyNs();
    const int code = copier.CopyAudioFile(source, destination, format, -1.0f, -1.0f, false);
    const double seconds = double(BenchSupport::steadyNs() - start) / 1e9;
    if (code != 0 || std::abs(copier.DestinationDuration() - kSongSeconds) > 0.01)
        return std::nullopt;
    return kSongSeconds / seconds;
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench();
    QCoreApplication app(argc, argv);
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    const QString source = root.Path() + QStringLiteral("/song.wav");
    const QString destination = root.Path() + QStringLiteral("/copy.wav");
    if (!writeSong(source))
        return BenchSupport::cannotMeasure("the song cannot be written");
    std::printf("a %.0f s song of 44.1 kHz stereo WAV copied to 48 kHz stereo WAV, %d runs\n",
                kSongSeconds, kRuns);
    bool met = true;
    for (const bool normalise : {false, true}) {
        std::vector<double> speeds;
        for (int run = 0; run < kRuns; ++run) {
            const auto speed = copyOnce(source, destination, normalise);
            if (!speed)
                return BenchSupport::failed("a copy failed or is not the song's length");
            speeds.push_back(*speed);
        }
        const auto spread = BenchSupport::printSpread(
            normalise ? "copy normalised to 90 %" : "copy", speeds, "x real time");
        met = BenchSupport::goal(spread.Median >= kGoalTimesRealTime,
                                 normalise ? "normalised: median >= 50 x real time"
                                           : "plain: median >= 50 x real time") &&
              met;
    }
    return BenchSupport::exitStatus(met);
}
