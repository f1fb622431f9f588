/*
 * Tests cCopyAudioFileZPK, which copies a stretch of an audio file to a destination, with optional
 * format conversion, normalising, dropping a quiet start and copying tags. It can also join
 * several stretches, mixing a held-back end under the next one. A copy runs either through
 * CopyAudioFile in one call or through CreateDestinationFile, AddFile as often as needed, then
 * FinishDestAudioFile. Sources are generated WAV files in a folder under DataRoot, and results are
 * read back with cAudioDecoder or libsndfile. Failures are negative codes with texts from
 * ErrorDescription. The tests also require that a failed or cancelled copy leaves any earlier
 * destination untouched and no stray files behind. Smaller tests cover CreateAudioFile's IMA ADPCM
 * template and AudioFileFormat's text form.
 */
#include "AudioFileFormat.h"
#include "AudioManipulation_FN.h"
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "cAudioDecoder.h"
#include "cCopyAudioFileZPK.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using AudioTestFiles::Sample;

QString folder() {
    // Made on every call; mkpath also succeeds when the folder already exists.
    const QString path = DataRoot::root() + QStringLiteral("/copy");
    QDir().mkpath(path);
    return path;
}

QString pathOf(const QString& name) {
    return folder() + QLatin1Char('/') + name;
}

QString writeWav(const QString& name, double seconds, int rate, int channels, const Sample& sample,
                 const char* title = nullptr) {
    // With no title the file gets an empty title; the tag test relies on this to write a file
    // without one.
    return AudioTestFiles::WriteWav(pathOf(name), seconds, rate, channels, sample,
                                    QString::fromUtf8(title));
}

Sample tone(double amplitude, int rate, double silentSeconds = 0.0) {
    // A 440 Hz sine at the given amplitude, the same on every channel. The first silentSeconds of
    // frames are zero: for example, 1.0 s at 44100 Hz makes frames 0 to 44099 silent.
    return [=](qint64 frame, int) {
        if (frame < std::llround(silentSeconds * rate))
            return 0.0f;
        return float(amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * double(frame) / rate));
    };
}

Sample level(float value) {
    // The same constant value for every frame and channel.
    return [value](qint64, int) { return value; };
}

struct Audio {
    // Decoded file facts and its samples, interleaved by channel.
    AudioFileInfo info;
    std::vector<float> samples;
    float peak() const {
        // The largest absolute sample; 0 for an empty buffer.
        float p = 0.0f;
        for (float s : samples)
            p = std::max(p, std::abs(s));
        return p;
    }
};

Audio readAudio(const QString& path) {
    Audio audio;
    cAudioDecoder decoder;
    // A file that cannot be opened gives an empty Audio, with 0 frames and a peak of 0.
    if (!decoder.Open(path))
        return audio;
    audio.info = decoder.Info();
    // One float per channel for each frame, since the decoder writes them interleaved.
    audio.samples.resize(size_t(audio.info.Frames) * size_t(audio.info.Channels));
    decoder.Read(audio.samples.data(), audio.info.Frames);
    return audio;
}

AudioFileFormat wave(int rate, int channels) {
    // Only the rate and channel count are set; every other field keeps its default.
    AudioFileFormat format;
    format.SampleRate = rate;
    format.Channels = channels;
    return format;
}

// Only the folder's own files: nothing half-written may stay beside a destination.
QStringList filesIn() {
    // Hidden files are listed too, so a temporary file starting with a dot would also be caught.
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden);
}

class AudioFileCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from ten seconds of stereo 44.1 kHz tone at 0.1, that is 441000
        // frames.
        tenSeconds = writeWav("ten.wav", 10.0, 44100, 2, tone(0.1, 44100));
        ASSERT_FALSE(tenSeconds.isEmpty());
    }
    int copy(const QString& destination, float start, float end,
             std::optional<AudioFileFormat> format = std::nullopt) {
        // Copies from ten.wav without tags; a nullopt format means the source's own format is
        // used.
        return copier.CopyAudioFile(tenSeconds, destination, format, start, end, false);
    }

    QString tenSeconds;
    cCopyAudioFileZPK copier;
};

struct Bounds {
    // A named stretch in seconds, with -1 meaning the file's start or end, plus the expected code
    // and frame count. The frame count is checked only when the code is 0.
    const char* name;
    float start;
    float end;
    int code;
    qint64 frames;
};

class AudioFileCopyBoundsTest : public AudioFileCopyTest,
                                public ::testing::WithParamInterface<Bounds> {};

TEST_P(AudioFileCopyBoundsTest, CopiesTheStretchOrGivesItsCode) {
    const Bounds& bounds = GetParam();
    const QString destination = pathOf("out.wav");
    EXPECT_EQ(copy(destination, bounds.start, bounds.end), bounds.code);
    EXPECT_EQ(copier.LastErrorCode(), bounds.code);
    // After a copy the destination name is empty again, whether the copy succeeded or failed.
    EXPECT_TRUE(copier.DestFileName().isEmpty());
    if (bounds.code != 0) {
        EXPECT_FALSE(QFile::exists(destination));
        // A refused stretch creates nothing: ten.wav stays the only file in the folder.
        EXPECT_EQ(filesIn(), QStringList{"ten.wav"});
        return;
    }
    const Audio audio = readAudio(destination);
    EXPECT_EQ(audio.info.Frames, bounds.frames);
    EXPECT_EQ(audio.info.SampleRate, 44100);
    EXPECT_EQ(audio.info.Channels, 2);
    // The duration follows from the frames written: for example, 132300 frames at 44100 Hz is 3.0
    // s.
    EXPECT_NEAR(copier.DestinationDuration(), double(bounds.frames) / 44100.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Stretches, AudioFileCopyBoundsTest,
    ::testing::Values(Bounds{"WholeFile", -1.0f, -1.0f, 0, 441000},
                      Bounds{"Middle", 2.0f, 5.0f, 0, 3 * 44100},
                      Bounds{"EndJustPastTheSourceReadsToTheEnd", 0.0f, 10.0004f, 0, 441000},
                      Bounds{"EndFarPastTheSource", 9.0f, 15.0f, 0, 44100},
                      Bounds{"StartAtTheEnd", 10.0f, -1.0f, 0, 0},
                      Bounds{"StartPastTheEnd", 10.0004f, -1.0f, -6, 0},
                      Bounds{"NegativeStart", -0.5f, -1.0f, -6, 0},
                      Bounds{"EndBeforeStart", 5.0f, 4.0f, -8, 0}),
    [](const ::testing::TestParamInfo<Bounds>& info) { return std::string(info.param.name); });

TEST_F(AudioFileCopyTest, NormaliseBringsThePeakToItsPercentage) {
    copier.SetNormalise(true);
    copier.SetNormalisePercentage(50.0f);
    // Normalising at 50 % lifts the 0.1 peak of ten.wav to 0.5.
    ASSERT_EQ(copy(pathOf("loud.wav"), -1.0f, -1.0f), 0);
    EXPECT_NEAR(readAudio(pathOf("loud.wav")).peak(), 0.5f, 0.005f);

    // A silent source stays silent.
    const QString silent = writeWav("silent.wav", 2.0, 44100, 2, level(0.0f));
    std::optional<AudioFileFormat> format;
    // An all-zero source still copies with code 0: all 88200 frames come out, and all stay zero.
    ASSERT_EQ(copier.CopyAudioFile(silent, pathOf("still.wav"), format, -1, -1, false), 0);
    const Audio still = readAudio(pathOf("still.wav"));
    EXPECT_EQ(still.info.Frames, 88200);
    EXPECT_EQ(still.peak(), 0.0f);
}

TEST_F(AudioFileCopyTest, AutoTopDropsTheQuietStart) {
    const QString late = writeWav("late.wav", 3.0, 44100, 1, tone(0.5, 44100, 1.0));
    copier.SetAutoTop(true);
    // The threshold is a percentage of full scale, so 1.0 means a level of 0.01.
    copier.SetAutoTopThreshold(1.0f);
    std::optional<AudioFileFormat> format;
    ASSERT_EQ(copier.CopyAudioFile(late, pathOf("topped.wav"), format, -1, -1, false), 0);
    const Audio topped = readAudio(pathOf("topped.wav"));
    // The tone starts at a zero crossing: the first sample at 1 % comes a few frames in.
    EXPECT_NEAR(double(topped.info.Frames), 2.0 * 44100, 10.0);
    EXPECT_GE(std::abs(topped.samples.front()), 0.01f);

    const QString quiet = writeWav("quiet.wav", 2.0, 44100, 1, tone(0.005, 44100));
    // A 0.005 tone never reaches 0.01, so the whole source is dropped. The copy still succeeds and
    // writes an empty file.
    ASSERT_EQ(copier.CopyAudioFile(quiet, pathOf("nothing.wav"), format, -1, -1, false), 0);
    EXPECT_EQ(readAudio(pathOf("nothing.wav")).info.Frames, 0);
}

TEST_F(AudioFileCopyTest, ConvertsRateAndChannels) {
    // Stereo at 44.1 kHz down to mono at 48 kHz: 10 s becomes 480000 frames.
    ASSERT_EQ(copy(pathOf("mono48.wav"), -1.0f, -1.0f, wave(48000, 1)), 0);
    const Audio mono = readAudio(pathOf("mono48.wav"));
    EXPECT_EQ(mono.info.SampleRate, 48000);
    EXPECT_EQ(mono.info.Channels, 1);
    EXPECT_EQ(mono.info.Frames, 480000);
    EXPECT_NEAR(mono.peak(), 0.1f, 0.01f);

    const QString low = writeWav("low.wav", 2.0, 22050, 1, tone(0.3, 22050));
    std::optional<AudioFileFormat> stereo = wave(44100, 2);
    // Mono at 22.05 kHz up to stereo at 44.1 kHz: 2 s becomes 88200 frames. The wider peak
    // tolerance allows for resampling.
    ASSERT_EQ(copier.CopyAudioFile(low, pathOf("stereo44.wav"), stereo, -1, -1, false), 0);
    const Audio up = readAudio(pathOf("stereo44.wav"));
    EXPECT_EQ(up.info.Channels, 2);
    EXPECT_EQ(up.info.Frames, 88200);
    EXPECT_NEAR(up.peak(), 0.3f, 0.03f);
}

TEST_F(AudioFileCopyTest, WritesEachFormat) {
    // The format text gives the type, rate, bits and channels, then a quality value for OGG and
    // MP3.
    for (const char* text :
         {"PCM 44100 16 2", "PCM 32000 24 1", "FLOAT 44100 32 2", "ADPCM 22050 4 1",
          "FLAC 44100 16 2", "OGG 44100 16 2 50", "MP3 44100 16 2 80", "OPUS 48000 16 2"}) {
        SCOPED_TRACE(text);
        std::optional<AudioFileFormat> format = AudioFileFormat::FromText(text);
        ASSERT_TRUE(format);
        // The same name, with no audio extension, is used for every format. ReadFromFile must
        // therefore recognise each one from the bytes written.
        const QString destination = pathOf("format.out");
        ASSERT_EQ(copy(destination, 0.0f, 2.0f, format), 0)
            << copier.GetLastErrorDescription().toStdString();
        const auto written = AudioFileFormat::ReadFromFile(destination);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->FormatType, format->FormatType);
        EXPECT_EQ(written->FormatTag, format->FormatTag);
        EXPECT_EQ(written->SampleRate, format->SampleRate);
        EXPECT_EQ(written->Channels, format->Channels);
        const Audio audio = readAudio(destination);
        // Half a tenth of a second of slack, since lossy encoders may pad or trim.
        EXPECT_NEAR(audio.info.Seconds(), 2.0, 0.05);
        EXPECT_NEAR(audio.peak(), 0.1f, 0.03f);
    }
}

TEST_F(AudioFileCopyTest, WithoutAFormatTheSourcesIsUsedAndHandedBack) {
    std::optional<AudioFileFormat> format;
    // Passing nullopt as a temporary only picks the source's format. An lvalue optional that
    // starts empty is filled with that format and handed back.
    ASSERT_EQ(copy(pathOf("same.wav"), 1.0f, 2.0f, std::nullopt), 0);
    ASSERT_EQ(copier.CopyAudioFile(tenSeconds, pathOf("same.wav"), format, 1.0f, 2.0f, false), 0);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->ToText(), "PCM 44100 16 2");

    // Zero rate and zero channels in the request are filled from the source: 44100 and 2.
    std::optional<AudioFileFormat> partial = AudioFileFormat::FromText("FLAC 0 16 0");
    ASSERT_EQ(copier.CopyAudioFile(tenSeconds, pathOf("part.flac"), partial, 1.0f, 2.0f, false), 0);
    EXPECT_EQ(partial->SampleRate, 44100);
    EXPECT_EQ(partial->Channels, 2);
}

TEST_F(AudioFileCopyTest, CopiesTheTagsWhenAsked) {
    const QString titled =
        writeWav("titled.wav", 1.0, 44100, 2, tone(0.1, 44100), "Morning Jingle");
    std::optional<AudioFileFormat> format;
    for (const bool copyTags : {true, false}) {
        // The same destination is written twice, once with tags and once without, so the second
        // run overwrites the first.
        ASSERT_EQ(copier.CopyAudioFile(titled, pathOf("tagged.wav"), format, -1, -1, copyTags), 0);
        SF_INFO info{};
        SNDFILE* file =
            sf_open(QFile::encodeName(pathOf("tagged.wav")).constData(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        const char* title = sf_get_string(file, SF_STR_TITLE);
        // sf_get_string gives null when the file has no title.
        EXPECT_EQ(QString::fromUtf8(title ? title : ""),
                  copyTags ? QStringLiteral("Morning Jingle") : QString());
        sf_close(file);
    }
}

// A second stretch starts under the last second held back from the first, both at the mix
// volume.
TEST_F(AudioFileCopyTest, MixesTheHeldBackEndOverTheNextStretch) {
    const QString first = writeWav("first.wav", 3.0, 44100, 1, level(0.4f));
    const QString second = writeWav("second.wav", 3.0, 44100, 1, level(0.2f));
    const AudioFileFormat format = wave(44100, 1);
    copier.SetMixVolume(50.0f);
    ASSERT_EQ(copier.CreateDestinationFile(pathOf("joined.wav"), &format), 0);
    // The last 1.0 s of the 3 s first stretch is held back, so only 2 s is written yet.
    ASSERT_EQ(copier.AddFile(first, -1.0f, -1.0f, 1.0f), 0);
    EXPECT_NEAR(copier.DestinationDuration(), 2.0, 1e-4);
    // At 2.5 s the held 0.4 and the new 0.2 are each taken at 50 %: 0.2 + 0.1 = 0.3. The total is
    // 2 s + 3 s = 5 s.
    ASSERT_EQ(copier.AddFile(second, -1.0f, -1.0f, 0.0f), 0);
    EXPECT_FALSE(QFile::exists(pathOf("joined.wav"))); // in place only once finished
    ASSERT_EQ(copier.FinishDestAudioFile(), 0);
    EXPECT_NEAR(copier.DestinationDuration(), 5.0, 1e-4);
    const Audio joined = readAudio(pathOf("joined.wav"));
    ASSERT_EQ(joined.info.Frames, 5 * 44100);
    for (const auto& [second, expected] : {std::pair{1.0, 0.4f}, {2.5, 0.3f}, {4.0, 0.2f}})
        EXPECT_NEAR(joined.samples[size_t(second * 44100)], expected, 0.001f) << second;
}

TEST_F(AudioFileCopyTest, AStretchShorterThanItsRetainIsHeldBackWhole) {
    const AudioFileFormat format = wave(44100, 2);
    ASSERT_EQ(copier.CreateDestinationFile(pathOf("held.wav"), &format), 0);
    // Holding back 5 s of a 1 s stretch keeps all of it, so nothing is written until finishing.
    ASSERT_EQ(copier.AddFile(tenSeconds, 0.0f, 1.0f, 5.0f), 0);
    EXPECT_EQ(copier.DestinationDuration(), 0.0f);
    ASSERT_EQ(copier.FinishDestAudioFile(), 0);
    // Finishing writes the held second: 44100 frames.
    EXPECT_EQ(readAudio(pathOf("held.wav")).info.Frames, 44100);
}

TEST_F(AudioFileCopyTest, ReportsProgressInOrderAndCancels) {
    QStringList events;
    QList<int> percents;
    int cancelAt = -1;
    // Each start and progress signal passes a bool by reference that the receiver sets to cancel
    // the work.
    QObject::connect(&copier, &cCopyAudioFileZPK::NormaliseStart, [&](bool&) { events << "NS"; });
    QObject::connect(&copier, &cCopyAudioFileZPK::NormaliseComplete, [&] { events << "NC"; });
    QObject::connect(&copier, &cCopyAudioFileZPK::CopyStart, [&](bool&) { events << "CS"; });
    QObject::connect(&copier, &cCopyAudioFileZPK::CopyComplete, [&] { events << "CC"; });
    QObject::connect(&copier, &cCopyAudioFileZPK::CopyProgress, [&](int percent, bool& cancel) {
        percents << percent;
        // Once cancelAt is set, the first progress report at or past it cancels the copy.
        cancel = cancelAt >= 0 && percent >= cancelAt;
    });
    copier.SetNormalise(true);
    copier.SetNormalisePercentage(90.0f);
    ASSERT_EQ(copy(pathOf("events.wav"), -1.0f, -1.0f), 0);
    // With normalising on, the normalise pass runs and completes before the copy starts.
    EXPECT_EQ(events, (QStringList{"NS", "NC", "CS", "CC"}));
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.cbegin(), percents.cend()));
    EXPECT_GE(percents.size(), 10);

    // A cancel halfway leaves the earlier file at the destination as it was.
    const QByteArray earlier = [] {
        // Reads the finished file once, so the cancelled copy below can be compared with it byte
        // for byte.
        QFile file(pathOf("events.wav"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    cancelAt = 50;
    // Code -14 has no text of its own, so the description is the generic one.
    EXPECT_EQ(copy(pathOf("events.wav"), -1.0f, -1.0f), -14);
    EXPECT_EQ(copier.GetLastErrorDescription(), "Unknown problem, the code was -14");
    QFile file(pathOf("events.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier);
    // The cancelled copy leaves no partial file beside the destination.
    EXPECT_EQ(filesIn(), (QStringList{"events.wav", "ten.wav"}));
}

TEST_F(AudioFileCopyTest, ACancelledNormaliseStopsBeforeAnythingIsWritten) {
    QObject::connect(&copier, &cCopyAudioFileZPK::NormaliseProgress,
                     [](int percent, bool& cancel) { cancel = percent >= 30; });
    copier.SetNormalise(true);
    copier.SetNormalisePercentage(50.0f);
    // A cancel during normalising also gives -14, and the destination is never created.
    EXPECT_EQ(copy(pathOf("never.wav"), -1.0f, -1.0f), -14);
    EXPECT_FALSE(QFile::exists(pathOf("never.wav")));
}

TEST_F(AudioFileCopyTest, AFullDiskLeavesNoDestinationAndSaysSo) {
    const QString destination = pathOf("full.wav");
    QFile old(destination);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the earlier file");
    old.close();
    {
        // The limit lasts for this scope. 10 s of 16-bit stereo is 441000 × 4 = 1,764,000 bytes of
        // samples, far beyond 200 KiB.
        FileSizeLimit nearlyFull(200 * 1024);
        EXPECT_EQ(copy(destination, -1.0f, -1.0f), -10);
    }
    EXPECT_EQ(copier.GetLastErrorDescription(), "The destination file could not be created");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the earlier file");
    // The earlier destination survives the failed copy unchanged.
    EXPECT_EQ(filesIn(), (QStringList{"full.wav", "ten.wav"}));

    // Stretches added one by one: the failing one reports it, and so does finishing.
    const AudioFileFormat format = wave(44100, 2);
    ASSERT_EQ(copier.CreateDestinationFile(pathOf("added.wav"), &format), 0);
    {
        FileSizeLimit nearlyFull(200 * 1024);
        // Adding fails once the limit is hit, and SourceFilename still names the stretch that
        // failed.
        EXPECT_EQ(copier.AddFile(tenSeconds, -1.0f, -1.0f, 0.0f), -10);
        EXPECT_EQ(copier.SourceFilename(), tenSeconds);
        EXPECT_EQ(copier.AddFile(tenSeconds, 0.0f, 0.1f, 0.0f), -10);
    }
    // Finishing after a failed add also reports -10 and leaves no added.wav.
    EXPECT_EQ(copier.FinishDestAudioFile(), -10);
    EXPECT_FALSE(QFile::exists(pathOf("added.wav")));
    EXPECT_EQ(filesIn(), (QStringList{"full.wav", "ten.wav"}));
}

// A disk that fills at any point of a copy, in every format, gives -10 and leaves the earlier
// file as it was: encoders that buffer their output must not pass a file cut short, nor a
// header that claims what the file does not hold.
TEST_F(AudioFileCopyTest, ADiskThatFillsInAnyFormatLeavesTheEarlierFile) {
    const QString destination = pathOf("filled.out");
    for (const char* text :
         {"PCM 44100 16 2", "FLOAT 44100 32 2", "ADPCM 22050 4 1", "FLAC 44100 16 2",
          "OGG 44100 16 2 50", "MP3 44100 16 2 80", "OPUS 48000 16 2"}) {
        SCOPED_TRACE(text);
        std::optional<AudioFileFormat> format = AudioFileFormat::FromText(text);
        // First an unlimited copy, to learn the full size of this format's output.
        ASSERT_EQ(copy(destination, 0.0f, 3.0f, format), 0);
        const qint64 whole = QFileInfo(destination).size();
        // The destination is overwritten with a marker before each limited try, so any change to
        // it shows.
        TestFiles::write(destination, "the earlier file");
        for (const double share : {0.0, 0.05, 0.3, 0.6, 0.9, 0.99}) {
            SCOPED_TRACE(share);
            {
                // The limit is a share of the full size, for example 0.3 of 100000 bytes allows
                // 30000. A share of 0.0 allows no bytes at all.
                const FileSizeLimit nearlyFull(qint64(double(whole) * share));
                EXPECT_EQ(copy(destination, 0.0f, 3.0f, format), -10);
            }
            EXPECT_EQ(TestFiles::read(destination), "the earlier file");
            EXPECT_EQ(filesIn(), (QStringList{"filled.out", "ten.wav"}));
        }
    }
}

// A header that gives a rate or a channel count that no audio file has is a damaged source,
// refused as one before anything is copied: a 1 Hz header would make hours of audio of a
// second. The rates and counts at the edges are copied.
TEST_F(AudioFileCopyTest, RefusesSourcesInFormatsNoAudioFileHas) {
    const struct {
        const char* name;
        quint32 rate;
        quint16 channels;
        int code;
    } cases[] = {
        {"1 Hz", 1, 2, -1},
        {"999 Hz", 999, 2, -1},
        {"1,000 Hz", 1000, 2, 0},
        {"384,000 Hz", 384000, 2, 0},
        {"384,001 Hz", 384001, 2, -1},
        {"32 channels", 44100, 32, 0},
        {"33 channels", 44100, 33, -1},
    };
    // Half a second of real stereo data; only its header is rewritten below.
    const QByteArray made = TestFiles::read(writeWav("made.wav", 0.5, 44100, 2, tone(0.1, 44100)));
    // Checks that the fmt chunk starts at byte 12, where the offsets written below assume it.
    ASSERT_EQ(made.mid(12, 4), "fmt ");
    // Writes value little-endian, over size bytes starting at offset at.
    const auto put = [](QByteArray& bytes, int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xff);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray header = made;
        // WAV fmt fields, all 16-bit PCM: channels at 22, sample rate at 24, byte rate at 28 and
        // block align at 32. For example, 44100 Hz with 32 channels gives a byte rate of 2,822,400
        // and a block align of 64.
        put(header, 22, c.channels, 2);
        put(header, 24, c.rate, 4);
        put(header, 28, c.rate * c.channels * 2, 4);
        put(header, 32, c.channels * 2u, 2);
        const QString source = pathOf("claimed.wav");
        TestFiles::write(source, header);
        std::optional<AudioFileFormat> format = AudioFileFormat::FromText("PCM 44100 16 2");
        // A fresh copier for each case, so one case's error state cannot carry into the next.
        cCopyAudioFileZPK fresh;
        // An end of 1.0 s lies past the 0.5 s source and reads to the end.
        EXPECT_EQ(fresh.CopyAudioFile(source, pathOf("x.wav"), format, -1.0f, 1.0f, false), c.code);
        if (c.code == 0) {
            EXPECT_NEAR(readAudio(pathOf("x.wav")).peak(), 0.1f, 0.03f);
        } else {
            EXPECT_FALSE(QFile::exists(pathOf("x.wav")));
        }
        // Removed so the next case starts with no x.wav.
        QFile::remove(pathOf("x.wav"));
    }
}

TEST_F(AudioFileCopyTest, ADestinationThatCannotBeWrittenGivesItsCode) {
    // A plain file named blocker stands where the destination's folder should be, so the
    // destination path cannot be created.
    QFile blocker(pathOf("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(copy(pathOf("blocker/inside.wav"), -1.0f, -1.0f), -10);
    // After the failure neither name is kept.
    EXPECT_TRUE(copier.DestFileName().isEmpty());
    EXPECT_TRUE(copier.SourceFilename().isEmpty());
}

struct Refused {
    // A labelled call on a fresh copier, with the source path as an argument, and the code it must
    // return.
    const char* name;
    std::function<int(cCopyAudioFileZPK&, const QString& source)> call;
    int code;
};

TEST_F(AudioFileCopyTest, RefusesWhatItCannotUse) {
    QFile empty(pathOf("empty.wav"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(pathOf("text.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all");
    text.close();
    const auto withFormat = [](const char* formatText) {
        return [formatText](cCopyAudioFileZPK& c, const QString&) {
            const auto format = AudioFileFormat::FromText(formatText);
            return c.CreateDestinationFile(pathOf("x.wav"), &*format);
        };
    };
    const AudioFileFormat good = wave(44100, 2);
    const std::vector<Refused> cases{
        {"no name",
         [&](cCopyAudioFileZPK& c, const QString&) {
             // An empty destination name gives -2.
             return c.CreateDestinationFile(QString(), &good);
         },
         -2},
        {"no format",
         [](cCopyAudioFileZPK& c, const QString&) {
             return c.CreateDestinationFile(pathOf("x.wav"), nullptr);
         },
         -11},
        {"type 0",
         [&](cCopyAudioFileZPK& c, const QString&) {
             AudioFileFormat none = good;
             none.FormatType = 0;
             return c.CreateDestinationFile(pathOf("x.wav"), &none);
         },
         -12},
        {"rate", withFormat("PCM 12345 16 2"), -3},
        {"channels", withFormat("PCM 44100 16 3"), -4},
        {"not writable", withFormat("OPUS 44100 16 2"), -10},
        {"no destination",
         [](cCopyAudioFileZPK& c, const QString& source) { return c.AddFile(source, -1, -1, 0); },
         -2},
        {"missing source",
         [](cCopyAudioFileZPK& c, const QString&) {
             std::optional<AudioFileFormat> f;
             return c.CopyAudioFile(pathOf("none.wav"), pathOf("x.wav"), f, -1, -1, false);
         },
         -1},
        {"empty source",
         [](cCopyAudioFileZPK& c, const QString&) {
             std::optional<AudioFileFormat> f;
             return c.CopyAudioFile(pathOf("empty.wav"), pathOf("x.wav"), f, -1, -1, false);
         },
         -1},
        {"not audio",
         [](cCopyAudioFileZPK& c, const QString&) {
             std::optional<AudioFileFormat> f;
             return c.CopyAudioFile(pathOf("text.wav"), pathOf("x.wav"), f, -1, -1, false);
         },
         -1},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.name);
        cCopyAudioFileZPK fresh;
        // The code is both returned and kept as LastErrorCode, and x.wav is never left behind.
        EXPECT_EQ(refused.call(fresh, tenSeconds), refused.code);
        EXPECT_EQ(fresh.LastErrorCode(), refused.code);
        EXPECT_FALSE(QFile::exists(pathOf("x.wav")));
    }
}

TEST(AudioFileCopyTexts, EveryCodeHasItsText) {
    const std::vector<std::pair<int, QString>> texts{
        {0, "No problem"},
        {-1, "The source file was invalid"},
        {-2, "The destination file was invalid"},
        {-3, "The sample rate was invalid"},
        {-4, "The number of channels was invalid"},
        {-5, "The source file could not be opened"},
        {-6, "The Start Position in the source file was invalid"},
        {-7, "The End Position in the source file was invalid"},
        {-8, "The Start Position was after the End Position"},
        {-9, "VelmarCompress could not load"},
        {-10, "The destination file could not be created"},
        {-11, "No Destination Audio Format was supplied"},
        {-12, "The Destination Audio Format Type was invalid"},
        {-13, "The amount of audio to retain was invalid"},
        {-14, "Unknown problem, the code was -14"},
        {42, "Unknown problem, the code was 42"}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(cCopyAudioFileZPK::ErrorDescription(code), text) << code;
}

TEST(AudioFileCopyTexts, WrittenValuesAreClamped) {
    cCopyAudioFileZPK copier;
    // The mix volume starts at 75.
    EXPECT_EQ(copier.MixVolume(), 75.0f);
    // The normalise percentage is held to the range 0.00001 to 500, the mix volume to at least
    // 0.00001, and the auto-top threshold to at most 100.
    copier.SetNormalisePercentage(600.0f);
    EXPECT_EQ(copier.NormalisePercentage(), 500.0f);
    copier.SetNormalisePercentage(0.0f);
    EXPECT_EQ(copier.NormalisePercentage(), 0.00001f);
    copier.SetMixVolume(0.0f);
    EXPECT_EQ(copier.MixVolume(), 0.00001f);
    copier.SetAutoTopThreshold(250.0f);
    EXPECT_EQ(copier.AutoTopThreshold(), 100.0f);
}

TEST(CreateAudioFileTest, WritesTheImaAdpcmTemplate) {
    const QString path = pathOf("template.wav");
    ASSERT_TRUE(AudioManipulation_FN::CreateAudioFile(path, 22050, 1, 17));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Little-endian readers; each byte goes through uchar first so a high byte is not
    // sign-extended.
    const auto word = [&](int at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    const auto dword = [&](int at) { return quint32(word(at)) | quint32(word(at + 2)) << 16; };
    // RIFF header of 12 bytes, fmt chunk header of 8 plus a 20-byte body, then a data chunk header
    // of 8 with no samples: 48 bytes in all.
    ASSERT_EQ(bytes.size(), 12 + 8 + 20 + 8);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(dword(4), quint32(bytes.size() - 8));
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(dword(16), 20u);
    EXPECT_EQ(word(20), 17); // IMA ADPCM
    EXPECT_EQ(word(22), 1);  // channels
    EXPECT_EQ(dword(24), 22050u);
    EXPECT_EQ(word(32), 512);  // block
    EXPECT_EQ(word(34), 4);    // bits
    EXPECT_EQ(word(36), 2);    // extra bytes
    EXPECT_EQ(word(38), 1017); // samples a block
    // Integer division: 22050 × 512 / 1017 gives 11100.
    EXPECT_EQ(dword(28), 22050u * 512 / 1017);
    EXPECT_EQ(bytes.mid(40, 4), "data");
    // The data chunk is empty: the template holds a header only.
    EXPECT_EQ(dword(44), 0u);
    const auto format = AudioFileFormat::ReadFromFile(path);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->FormatTag, AudioFileFormat::kTagImaAdpcm);
}

TEST(CreateAudioFileTest, RefusesWhatHasNoFormat) {
    // Refused, creating no file: an empty path, a zero rate, zero or three channels, or an unknown
    // tag.
    EXPECT_FALSE(AudioManipulation_FN::CreateAudioFile(QString(), 22050, 1, 17));
    EXPECT_FALSE(AudioManipulation_FN::CreateAudioFile(pathOf("a.wav"), 0, 1, 17));
    EXPECT_FALSE(AudioManipulation_FN::CreateAudioFile(pathOf("a.wav"), 22050, 0, 17));
    EXPECT_FALSE(AudioManipulation_FN::CreateAudioFile(pathOf("a.wav"), 22050, 3, 17));
    EXPECT_FALSE(AudioManipulation_FN::CreateAudioFile(pathOf("a.wav"), 22050, 1, 99));
    EXPECT_FALSE(QFile::exists(pathOf("a.wav")));
}

TEST(AudioFileFormatText, ReadsAndWritesItsText) {
    // Parsing ignores letter case and extra spaces. ToText writes the type in capitals with single
    // spaces.
    const auto format = AudioFileFormat::FromText(" flac  48000 24 1 ");
    ASSERT_TRUE(format);
    EXPECT_EQ(format->FormatType, AudioFileFormat::kFlac);
    EXPECT_EQ(format->ToText(), "FLAC 48000 24 1");
    EXPECT_EQ(AudioFileFormat::FromText("OGG 44100 16 2 60")->ToText(), "OGG 44100 16 2 60");
    // Refused: an empty text, a type alone, an unknown type, non-numeric bits, negative channels,
    // or too many fields.
    for (const char* bad :
         {"", "PCM", "WMA 44100 16 2", "PCM 44100 x 2", "PCM 44100 16 -2", "PCM 1 2 3 4 5"})
        EXPECT_FALSE(AudioFileFormat::FromText(bad)) << bad;
}

} // namespace
