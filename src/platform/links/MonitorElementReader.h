#pragma once

#include "LineFramer.h"

#include <QList>
#include <QString>
#include <QStringList>

// The requests of one monitor connection: elements "<Control ...attributes... />", written
// without line ends, taken out of what arrives once the whole buffer is a run of them (it
// begins "<Control " and ends "/>"). What comes before an element's start is dropped. An element
// longer than kMaxElement is dropped whole, up to its "/>", however it arrives, and the elements
// after it are taken as ever; other text that never starts an element is kept to that bound.
class MonitorElementReader {
public:
    // The longest element, its "/>" included.
    static constexpr qsizetype kMaxElement = 4 * 1024;

    explicit MonitorElementReader(Qt::CaseSensitivity letterCase);

    struct Taken {
        QStringList elements; // each without its "/>"
        QString noise;        // dropped from before an element's start
        // Elements dropped as too long, each told once its end has come: its first characters
        // and its length, as a line link tells a line it drops.
        QList<LineFramer::Piece> overLong;
    };

    // Appends what arrived (CR LF and LF become CR, backspaces delete) and takes the whole
    // elements out.
    Taken Take(const QString& data);
    // What waits for the rest of an element.
    const QString& Buffer() const { return m_buffer; }

private:
    // Drops the rest of an over-long element; false while its end has not come.
    bool skipOverLong(Taken& taken);
    void dropNoise(Taken& taken);
    // Takes the elements of a whole run, or those before the last "/>" of a buffer past the
    // bound; false when there are none.
    bool takeRun(Taken& taken);
    // The text before each "/>" of a run that ends in one.
    void split(const QString& run, Taken& taken) const;

    Qt::CaseSensitivity m_letterCase;
    QString m_buffer;
    bool m_skipping = false;
    LineFramer::Piece m_skipped; // the over-long element being dropped
};
