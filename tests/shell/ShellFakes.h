#pragma once

#include "FakeAudioSettings.h"
#include "FakePlayoutGeneral.h"
#include "IHardwareLineTable.h"

#include <QSet>

// Hardware lines numbered 1 to 300 across three cards, on where listed.
class FakeHardwareLines : public IHardwareLineTable {
public:
    FakeHardwareLines(QSet<int> onLines, int linesPerCard = 100)
        : m_on(std::move(onLines)), m_linesPerCard(linesPerCard) {}

    std::int16_t NumberLines(int card) const override {
        return card >= 1 && card <= 3 ? std::int16_t(m_linesPerCard) : 0;
    }
    Line GetLine(int card, int line) const override {
        Line result;
        result.State = m_on.contains((card - 1) * 100 + line);
        return result;
    }

private:
    QSet<int> m_on;
    int m_linesPerCard;
};
