#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

// A log read from a device or from memory (one byte a character, as 8-bit schedulers write their
// logs) and cut into lines as the line reader of a log file cuts them: a line ends at a line
// feed, and carriage returns are dropped wherever they stand. A device is read in blocks into one
// buffer and each line made into text in another, both used again: a whole log is never held in
// memory, so reading one touches no more fresh memory than a block. A log already in memory is
// cut where it stands, without copying it.
class LogTextLines {
public:
    explicit LogTextLines(QIODevice& device) : m_device(&device) {}
    explicit LogTextLines(const QByteArray& text) : m_block(text) {}

    bool AtEnd();
    // Where the next line starts on the device, counted from 0.
    qint64 Position() const { return m_blockStart + m_next; }
    // The next line, valid until the one after it is taken.
    QStringView Next();
    // The bytes of the line Next gave last, when they are its text one for one (no carriage
    // return stood inside it); otherwise a null view. Valid as long as that line.
    QByteArrayView Bytes() const { return m_bytes; }
    // The device failed while it was read.
    bool Failed() const { return m_failed; }

private:
    // Reads on until the block holds a line feed after the next line's start, or the device ends.
    void fill();

    static constexpr qint64 kBlockBytes = 64 * 1024;

    QIODevice* m_device = nullptr; // none when the whole log is in m_block
    QByteArray m_block;
    qint64 m_blockStart = 0; // the block's first byte on the device
    qsizetype m_next = 0;    // the next line's start in the block
    qsizetype m_scanned = 0; // the block holds no line feed from m_next up to here
    QString m_line;
    QByteArrayView m_bytes;
    bool m_failed = false;
};
